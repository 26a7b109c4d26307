// The options of emscripten that the web build cannot take are refused
// when it is configured, each by its name and why, wherever it is given;
// the same option switched off, or the one value that is the default, is
// taken:
//   node --test tests/web/build_options_test.mjs
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
const scratch = mkdtempSync(path.join(os.tmpdir(), 'vektor-build-options-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// Configures a web build with the cache variable `variable` set to
// `flags`, or the environment's EMCC_CFLAGS, which emcc reads; its status
// and what it printed.
function configure(variable, flags) {
  const dir = mkdtempSync(path.join(scratch, 'build-'));
  const env = { ...process.env };
  const args = ['--preset', 'web', '-B', dir];
  if (variable === 'EMCC_CFLAGS') env[variable] = flags; else args.push(`-D${variable}=${flags}`);
  const run = spawnSync('cmake', args, { cwd: root, env, encoding: 'utf8' });
  return { status: run.status, said: `${run.stdout}${run.stderr}`.replace(/\s+/g, ' ') };
}

const REFUSED = [
  { variable: 'CMAKE_EXE_LINKER_FLAGS', flags: '-sSINGLE_FILE', named: '-sSINGLE_FILE', why: 'not as vektor.wasm' },
  { variable: 'CMAKE_CXX_FLAGS', flags: '-O2 -s SINGLE_FILE=1', named: '-sSINGLE_FILE', why: 'not as vektor.wasm' },
  { variable: 'CMAKE_EXE_LINKER_FLAGS_RELEASE', flags: '-sWASM=0', named: '-sWASM=0', why: 'compiled to JavaScript' },
  { variable: 'CMAKE_EXE_LINKER_FLAGS', flags: '-sMINIMAL_RUNTIME -g', named: '-sMINIMAL_RUNTIME', why: 'no list of functions' },
  { variable: 'EMCC_CFLAGS', flags: '-sEXPORT_ES6', named: '-sEXPORT_ES6', why: 'an ES module' },
];

for (const c of REFUSED) {
  test(`${c.flags} in ${c.variable} is refused by name`, () => {
    const { status, said } = configure(c.variable, c.flags);
    assert.notEqual(status, 0, said);
    assert.match(said, new RegExp(`The web build cannot take ${c.named}: [^.]*${c.why}`), said);
  });
}

test('the same options switched off, or at their defaults, are taken', () => {
  const { status, said } = configure('CMAKE_EXE_LINKER_FLAGS', '-sSINGLE_FILE=0 -sWASM=1 -sEXPORT_ES6=0');
  assert.equal(status, 0, said);
});
