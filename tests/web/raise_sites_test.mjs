// The offset of each failure report, which the build writes into the module,
// against the offset that V8's stack trace gives for the same call: the
// caller's frame of the routine that raised the failure, taken while the
// report is written (tests/web/v8_frames.cjs). For every kind of raise site
// that a run of the web programs reaches:
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/raise_sites_test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, constants, mkdtempSync, openSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { answers } from './transcript.mjs';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
const PROGRAMS = { vektor: path.join(build, 'vektor.js'), probe: path.join(build, 'tests', 'faults', 'fault_probe.js') };
const PRELOAD = fileURLToPath(new URL('v8_frames.cjs', import.meta.url));
// The routines that take their own return address, by the start of their
// names in the linker's list.
const RAISING = ['failures::CheckIoStatus(', 'extended::Multiply(', 'extended::Divide(', 'extended::SquareRoot(',
  'extended::Less(', 'extended::RoundToInteger(', 'operator new('];
const scratch = mkdtempSync(path.join(os.tmpdir(), 'vektor-raise-sites-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

const CASES = [
  { name: 'a bad component of X', program: 'vektor', input: 'abc\n', raiser: 'failures::CheckIoStatus(' },
  { name: 'a bad component of Y', program: 'vektor', input: `${answers.slice(0, 6).join('\n')}\n0x\n`,
    raiser: 'failures::CheckIoStatus(' },
  { name: 'standard input a directory', program: 'vektor', stdin: '.', raiser: 'failures::CheckIoStatus(' },
  { name: 'standard output a full disk', program: 'vektor', input: '1\n', stdout: '/dev/full',
    raiser: 'failures::CheckIoStatus(' },
  { name: 'standard output a pipe whose reader has gone', program: 'vektor', input: '', stdout: 'gone',
    raiser: 'failures::CheckIoStatus(' },
  // The report's own flush of the pending prompt fails, and that failure is
  // reported in its place.
  { name: 'the report\'s flush fails', program: 'vektor', input: 'abc\n', stdout: 'gone',
    raiser: 'failures::CheckIoStatus(' },
  { name: 'an invalid square root', program: 'probe', argument: 'sqrt', raiser: 'extended::SquareRoot(' },
  { name: 'a division by zero', program: 'probe', argument: 'divide', raiser: 'extended::Divide(' },
  { name: 'an overflow', program: 'probe', argument: 'overflow', raiser: 'extended::Multiply(' },
  { name: 'memory that cannot be had', program: 'probe', argument: 'memory', raiser: 'operator new(' },
];

// The write end of a pipe whose reader has gone: a named pipe, opened for
// reading and writing, then closed for reading.
function pipeWithoutReader() {
  const fifo = path.join(scratch, `pipe-${Math.random().toString(16).slice(2)}`);
  execFileSync('mkfifo', [fifo]);
  const reader = openSync(fifo, constants.O_RDONLY | constants.O_NONBLOCK);
  const writer = openSync(fifo, 'w');
  closeSync(reader);
  return writer;
}

// The linker's names, "\XX" written as the character it stands for.
function functionNames(program) {
  return readFileSync(`${program}.symbols`, 'utf8').trimEnd().split('\n').map((line) =>
    line.slice(line.indexOf(':') + 1).replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16))));
}

for (const c of CASES) {
  test(`${c.name}: the report names the call that V8 finds`, () => {
    const program = PROGRAMS[c.program];
    const names = functionNames(program);
    const frames = path.join(scratch, 'frames');
    const stdin = c.stdin === undefined ? 'pipe' : openSync(c.stdin, 'r');
    const stdout = c.stdout === undefined ? 'pipe' : c.stdout === 'gone' ? pipeWithoutReader() : openSync(c.stdout, 'w');
    const run = spawnSync(process.execPath, ['--require', PRELOAD, program, ...(c.argument ? [c.argument] : [])], {
      input: c.input, stdio: [stdin, stdout, 'pipe'], env: { ...process.env, VEKTOR_FRAMES: frames } });
    for (const fd of [stdin, stdout]) if (typeof fd === 'number') closeSync(fd);
    const report = run.stderr.toString();
    assert.equal(run.status, 1, report);
    const reported = /^Exception \w+ in module [\w.]+ at ([0-9A-F]{8})\.\r\n/.exec(report);
    assert.ok(reported, `not a report: ${JSON.stringify(report)}`);
    // Innermost first: the raising routine, then the frame that called it.
    const stack = readFileSync(frames, 'utf8').trimEnd().split('\n').map((line) => line.split(' ').map(Number));
    const raiser = stack.findIndex(([index]) => RAISING.some((name) => names[index].startsWith(name)));
    assert.ok(raiser >= 0 && raiser + 1 < stack.length, `no raising routine on the stack: ${stack.join('; ')}`);
    assert.ok(names[stack[raiser][0]].startsWith(c.raiser), `raised by ${names[stack[raiser][0]]}`);
    const [caller, offset] = stack[raiser + 1];
    assert.equal(reported[1], offset.toString(16).toUpperCase().padStart(8, '0'),
      `the report names ${reported[1]}; V8 finds the call of ${names[stack[raiser][0]]} in ${names[caller]} at ${offset.toString(16)}`);
  });
}
