// The web program under node, on standard descriptors whose calls fail
// for a while: a read or a write that fails with EAGAIN (a descriptor that
// another process left non-blocking) or EINTR is made again and the run is
// as it would be; any other error fails the statement as the native
// program fails it. The calls are failed by a preload
// (tests/web/failing_calls.cjs), and once by a real non-blocking pipe:
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/host_calls_test.mjs
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { answers, dialogue, FIRST_READ } from './transcript.mjs';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
const program = path.join(build, 'vektor.js');
const PRELOAD = fileURLToPath(new URL('failing_calls.cjs', import.meta.url));
const scratch = mkdtempSync(path.join(os.tmpdir(), 'vektor-host-calls-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

const INPUT = `${answers.join('\n')}\n\n`;
const windows1251 = new TextDecoder('windows-1251');
const DIALOGUE = dialogue({ echo: false }).replaceAll('\n', '\r\n');

// A run on INPUT, with the calls that `failing` lists failed: its exit
// code, its output as text, its standard error and the calls failed.
function run(failing) {
  const failed = path.join(scratch, 'failed');
  rmSync(failed, { force: true });
  const done = spawnSync(process.execPath, ['--require', PRELOAD, program], {
    input: INPUT, env: { ...process.env, VEKTOR_FAILING_CALLS: failing, VEKTOR_FAILED: failed } });
  let calls = [];
  try {
    calls = readFileSync(failed, 'utf8').trimEnd().split('\n');
  } catch {
    // No call was failed.
  }
  return { status: done.status, stdout: windows1251.decode(done.stdout), stderr: done.stderr.toString(), calls };
}

const MADE_AGAIN = [
  { failing: 'read 0 EAGAIN', calls: ['read 0 EAGAIN'] },
  { failing: 'read 0 EAGAIN EAGAIN EAGAIN', calls: ['read 0 EAGAIN', 'read 0 EAGAIN', 'read 0 EAGAIN'] },
  { failing: 'write 1 EAGAIN EAGAIN', calls: ['write 1 EAGAIN', 'write 1 EAGAIN'] },
  { failing: 'read 0 EINTR; write 1 EINTR', calls: ['read 0 EINTR', 'write 1 EINTR'] },
  { failing: 'read 0 EAGAIN EINTR EAGAIN; write 1 EINTR EAGAIN',
    calls: ['read 0 EAGAIN', 'read 0 EINTR', 'read 0 EAGAIN', 'write 1 EINTR', 'write 1 EAGAIN'] },
];

for (const c of MADE_AGAIN) {
  test(`${c.failing}: the call is made again, and the run is the canonical dialogue`, () => {
    const { status, stdout, stderr, calls } = run(c.failing);
    assert.deepEqual(calls.sort(), [...c.calls].sort(), 'the calls failed');
    assert.equal(stderr, '');
    assert.equal(status, 0);
    assert.equal(stdout, DIALOGUE);
  });
}

// The error numbers of Linux, written out here: a failed read or write is
// reported with the message of its number, 5 being "access denied".
const REPORT = (message) => new RegExp(`^Exception EInOutError in module vektor\\.wasm at [0-9A-F]{8}\\.\\r\\n${message}\\r\\n\\r\\n$`);
const FAILING = [
  { failing: 'read 0 EIO', report: REPORT('File access denied\\.'), stdout: FIRST_READ },
  { failing: 'read 0 NOERRNO', report: REPORT('File access denied\\.'), stdout: FIRST_READ },
  { failing: 'write 1 ENOSPC', report: REPORT('I/O error 28\\.'), stdout: '' },
  { failing: 'write 1 EAGAIN EPIPE', report: REPORT('I/O error 32\\.'), stdout: '' },
];

for (const c of FAILING) {
  test(`${c.failing}: the statement fails with the error's number`, () => {
    const { status, stdout, stderr } = run(c.failing);
    assert.match(stderr, c.report);
    assert.equal(status, 1);
    assert.equal(stdout, c.stdout);
  });
}

// Standard input a non-blocking pipe, which the test writes to only once
// the system has failed a read of it with EAGAIN.
test('standard input a non-blocking pipe, written once a read has found it empty: the canonical dialogue', async () => {
  const failed = path.join(scratch, 'failed-by-the-system');
  const child = spawn(process.execPath, ['--require', PRELOAD, program], { stdio: ['pipe', 'pipe', 'pipe'],
    env: { ...process.env, VEKTOR_FAILING_CALLS: '', VEKTOR_FAILED: failed, VEKTOR_NONBLOCKING_STDIN: '1' } });
  const out = [];
  let stderr = '';
  child.stdout.on('data', (bytes) => out.push(bytes));
  child.stderr.on('data', (bytes) => { stderr += bytes; });
  const ended = new Promise((resolve) => child.on('close', resolve));
  const foundEmpty = () => existsSync(failed) && readFileSync(failed, 'utf8').includes('read 0 EAGAIN by the system\n');
  while (!foundEmpty() && child.exitCode === null) await new Promise((resolve) => setTimeout(resolve, 10));
  child.stdin.end(INPUT);
  const status = await ended;
  assert.ok(foundEmpty(), 'no read found the pipe empty');
  assert.equal(stderr, '');
  assert.equal(status, 0);
  assert.equal(windows1251.decode(Buffer.concat(out)), DIALOGUE);
});
