// The offset of each failure report, which the build writes into the module,
// against the offset that V8's stack trace gives for the same call: the
// caller's frame of the routine that raised the failure, taken while the
// report is written (tests/web/v8_frames.cjs). For every kind of raise site
// that a run of the web programs reaches; and the step that writes them on
// small modules made by hand, for what it must refuse or leave out:
//   VEKTOR_WEB_BUILD=build-web node --test tests/web/raise_sites_test.mjs
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { closeSync, constants, mkdtempSync, openSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { answers } from './transcript.mjs';

const build = path.resolve(process.env.VEKTOR_WEB_BUILD ?? 'build-web');
const PROGRAMS = { vektor: path.join(build, 'vektor.js'), probe: path.join(build, 'tests', 'faults', 'fault_probe.js') };
const PRELOAD = fileURLToPath(new URL('v8_frames.cjs', import.meta.url));
// The routines that take their own return address and that the cases
// reach, by the start of their names in the linker's list. extended::Less
// and extended::RoundToInteger take theirs too, but fault only on a NaN or
// a value out of range, which neither program can give them: a real's text
// is made only for a finite value, NaNs and infinities being written by
// name, and the fault probe makes no such fault.
const RAISING = ['failures::CheckIoStatus(', 'extended::Multiply(', 'extended::Divide(', 'extended::SquareRoot(',
  'operator new('];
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

// The rewriting on modules made by hand, for what no build of the programs
// has in it. Each module has the import that stands for the return
// address, function 0; a raising function, 1, which gives the return
// address it asks for; and `main`, exported, which calls it. A case spoils
// one part: the import's type, the raising function's locals or code, the
// linker's list, or a custom section added.
const settler = fileURLToPath(new URL('../../web/settle_raise_sites.mjs', import.meta.url));
const I32 = 0x7f;
const leb = (n) => (n < 0x80 ? [n] : [(n & 0x7f) | 0x80, ...leb(n >>> 7)]);
const vector = (items) => [...leb(items.length), ...items.flat()];
const section = (id, content) => [id, ...leb(content.length), ...content];
const text = (s) => vector([...Buffer.from(s)]);
const body = (locals, code) => vector([...vector(locals), ...code]);
const ASKS = [0x41, 0, 0x10, 0, 0x0b];  // i32.const 0, call 0, end

function handMade({ askType = [[I32], [I32]], locals = [], code = ASKS, custom = [] }) {
  return Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0,
    ...section(1, vector([[0x60, ...vector(askType[0]), ...vector(askType[1])], [0x60, 0, 1, I32]])),
    ...section(2, vector([[...text('env'), ...text('ask'), 0, 0]])),
    ...section(3, vector([[1], [1]])),
    ...section(6, vector([[I32, 1, 0x41, 0, 0x0b]])),
    ...section(7, vector([[...text('main'), 0, 2]])),
    ...section(10, vector([body(locals, code), body([], [0x10, 1, 0x0b])])),
    ...custom.flatMap(([name, content]) => section(0, [...text(name), ...content]))]);
}

const SYMBOLS = '0:emscripten_return_address\n1:raiser\n2:main\n';
// Where `bytes` first hold `part`, and the offset `after` bytes on.
const offsetOf = (bytes, part, after = 0) => bytes.indexOf(Buffer.from(part)) + after;

const HAND_MADE = [
  { name: 'as the linker makes it' },
  { name: 'with the debugging sections of a build with -g', custom: [['.debug_info', [1, 2, 3]],
    ['sourceMappingURL', text('vektor.wasm.map')], ['producers', [0]]],
  note: /note: the debugging sections \.debug_info, sourceMappingURL are left out/ },
  { name: 'with a custom section that the step does not know', custom: [['extra', [0]]],
    fails: () => 'a custom section "extra" that this step does not know' },
  { name: 'with the name only in a namespace of its own', symbols: '0:ns::emscripten_return_address\n', unchanged: true },
  { name: 'with the import of another type', askType: [[], [I32]],
    fails: () => 'function 0 (emscripten_return_address) is of the type () -> (i32), not (i32) -> (i32)' },
  { name: 'with a local of a type of two bytes', locals: [[1, 0x63, 0x70]],
    fails: (bytes) => `function 1 (raiser), offset ${offsetOf(bytes, [1, 1, 0x63], 2)}: a value type 0x63` },
  { name: 'with a ref.null of a type of its own', code: [0xd0, 0x00, 0x1a, ...ASKS],
    fails: (bytes) => `function 1 (raiser), offset ${offsetOf(bytes, [0xd0, 0x00], 1)}: a ref.null of a type 0x0` },
  { name: 'with a byte after the end of the body\'s block', code: [...ASKS, 0x01],
    fails: (bytes) => `function 1 (raiser), offset ${offsetOf(bytes, [...ASKS, 0x01], 5)}: the body's outermost block ends before` },
  { name: 'with a body that ends inside a block', code: [0x02, 0x40, ...ASKS],
    fails: (bytes) => `function 1 (raiser), offset ${offsetOf(bytes, [0x02, 0x40, ...ASKS], 7)}: the body ends inside a block` },
  { name: 'whose argument passes through two locals, as an unoptimized build passes it', locals: [[2, I32]],
    code: [0x41, 0, 0x21, 0, 0x20, 0, 0x21, 1, 0x20, 1, 0x10, 0, 0x0b] },
  { name: 'asking for the return address of its caller', code: [0x41, 1, 0x10, 0, 0x0b],
    fails: (bytes) => `function 1 (raiser), offset ${offsetOf(bytes, [0x41, 1, 0x10, 0, 0x0b], 2)}: a request for a return address other than its own` },
  { name: 'whose argument is a local set to 0 before a block', locals: [[1, I32]],
    code: [0x41, 0, 0x21, 0, 0x02, 0x40, 0x0b, 0x20, 0, 0x10, 0, 0x0b],
    fails: (bytes) => `function 1 (raiser), offset ${offsetOf(bytes, [0x20, 0, 0x10, 0, 0x0b], 2)}: a request for a return address other than its own` },
  { name: 'that does not compile once rewritten', code: [0x41, 0, 0x10, 0, 0x1a, 0x0b],
    fails: () => 'the module as rewritten does not compile' },
];

for (const c of HAND_MADE) {
  test(`a module made by hand ${c.name}`, () => {
    const bytes = handMade(c);
    const file = path.join(scratch, 'hand_made.wasm');
    writeFileSync(file, bytes);
    writeFileSync(path.join(scratch, 'hand_made.js.symbols'), c.symbols ?? SYMBOLS);
    const run = spawnSync(process.execPath, [settler, path.join(scratch, 'hand_made.js')], { encoding: 'utf8' });
    const settled = readFileSync(file);
    if (c.fails !== undefined) {
      assert.equal(run.status, 1);
      assert.ok(run.stderr.startsWith(`${file}: the raise sites cannot be settled: ${c.fails(bytes)}`), run.stderr);
      assert.deepEqual(settled, bytes, 'the module is left as it was');
      return;
    }
    assert.equal(run.status, 0, run.stderr);
    if (c.unchanged) {
      assert.deepEqual(settled, bytes);
      return;
    }
    if (c.note) assert.match(run.stderr, c.note); else assert.equal(run.stderr, '');
    // The raising function gives the offset of main's call of it.
    const compiled = new WebAssembly.Module(settled);
    const { main } = new WebAssembly.Instance(compiled, { env: { ask: () => assert.fail('the import is called') } }).exports;
    const offset = main();
    assert.deepEqual([...settled.subarray(offset, offset + 3)], [0x10, 1, 0x0b]);
    for (const name of ['.debug_info', 'sourceMappingURL']) assert.equal(WebAssembly.Module.customSections(compiled, name).length, 0);
    assert.equal(WebAssembly.Module.customSections(compiled, 'producers').length, c.custom === undefined ? 0 : 1);
  });
}
