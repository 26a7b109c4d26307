// Settles, in a module just linked, the offset that each failure report
// names:
//   node settle_raise_sites.mjs PROGRAM.js
// The module beside the loader, PROGRAM.wasm, is rewritten in place. The
// linker's list of its functions, PROGRAM.js.symbols ("index:name" lines),
// tells which import is emscripten_return_address, whose name the linker
// shortened in the module; the list stays true, since no function is added
// or moved. A module that asks for no return address is left as it is.
//
// A report names the byte offset, in the module's file, of the call that
// raised the failure. The raising routines ask for it with
// __builtin_return_address(0), which the compiler makes a call of the
// imported function emscripten_return_address with the argument 0; no
// engine can answer that from inside the module, and their stack traces
// differ. So the answer is written into the module here, where each call's
// offset is known:
//   - a new global, the raise site, is added;
//   - before every call of a function that asks for its return address, a
//     raising function, the offset of that call is stored in the raise site;
//   - a raising function copies the raise site into a local of its own as it
//     starts, before any call it makes can store another, and its request
//     for its return address becomes a read of that local.
// The offset is that of the call's first byte, as engines count the
// position of a frame that called on. Each stored offset is written as a
// five-byte number, so that filling it in, once the whole module is laid
// out, moves nothing.
import { readFileSync, writeFileSync } from 'node:fs';

const ASKS_RETURN_ADDRESS = 'emscripten_return_address';

const SECTION = { type: 1, import: 2, function: 3, global: 6, export: 7, element: 9, code: 10 };
const OP = {
  call: 0x10, localGet: 0x20, localSet: 0x21, globalGet: 0x23, globalSet: 0x24, i32Const: 0x41, end: 0x0b,
};
const I32 = 0x7f;
const MUTABLE = 1;
const OFFSET_BYTES = 5;

class Reader {
  constructor(bytes, at = 0) {
    this.bytes = bytes;
    this.at = at;
  }

  byte() {
    if (this.at >= this.bytes.length) throw new Error('the module ends early');
    return this.bytes[this.at++];
  }

  // An unsigned LEB128 number of at most 32 bits.
  u32() {
    let value = 0;
    for (let shift = 0; shift < 35; shift += 7) {
      const b = this.byte();
      value += (b & 0x7f) * 2 ** shift;
      if ((b & 0x80) === 0) return value;
    }
    throw new Error(`a number of more than 32 bits at ${this.at}`);
  }

  // Any LEB128 number, signed or not, read past.
  skipNumber() {
    while (this.byte() & 0x80);
  }

  skip(count) {
    this.at += count;
  }
}

// Reads the items of a vector, its length first.
function each(r, read) {
  for (let n = r.u32(); n > 0; --n) read();
}

// Bytes written one after another, as a plain array: a module is small.
class Writer {
  constructor() {
    this.out = [];
  }

  get length() {
    return this.out.length;
  }

  bytes(data) {
    for (const b of data) this.out.push(b);
  }

  u32(value) {
    do {
      const b = value & 0x7f;
      value = Math.floor(value / 128);
      this.out.push(value === 0 ? b : b | 0x80);
    } while (value !== 0);
  }

  truncate(length) {
    this.out.length = length;
  }

  // The length of `writer`'s bytes, then the bytes; returns where they start.
  sized(writer) {
    this.u32(writer.length);
    const at = this.length;
    this.bytes(writer.out);
    return at;
  }
}

// An i32.const of `value` in OFFSET_BYTES bytes, whatever its size.
function fixedConstant(value) {
  const out = [OP.i32Const];
  for (let i = 0; i < OFFSET_BYTES - 1; ++i) out.push(((value >>> (7 * i)) & 0x7f) | 0x80);
  out.push((value >>> (7 * (OFFSET_BYTES - 1))) & 0x0f);
  return out;
}

function sections(bytes) {
  const magic = [0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00];
  if (!magic.every((b, i) => bytes[i] === b)) throw new Error('not a WebAssembly module of version 1');
  const list = [];
  const r = new Reader(bytes, magic.length);
  while (r.at < bytes.length) {
    const id = r.byte();
    const size = r.u32();
    list.push({ id, start: r.at, end: r.at + size });
    r.skip(size);
  }
  return list;
}

// Reads past the immediates of an instruction whose opcode has been read:
// the instructions of WebAssembly 1.0 with sign extension, saturating
// conversions and bulk memory, which is what the compiler emits here.
function skipImmediates(r, opcode) {
  if (opcode <= 0x01 || opcode === 0x05 || opcode === OP.end || opcode === 0x0f || opcode === 0x1a ||
      opcode === 0x1b || (opcode >= 0x45 && opcode <= 0xc4) || opcode === 0xd1) {
    return;  // no immediates
  }
  if (opcode >= 0x02 && opcode <= 0x04) return r.skipNumber();  // block, loop, if: the block type
  if (opcode === 0x0c || opcode === 0x0d || opcode === OP.call || opcode === 0xd2) return r.skipNumber();
  if (opcode === 0x0e) {  // br_table: its labels and the default
    for (let n = r.u32(); n >= 0; --n) r.skipNumber();
    return;
  }
  if (opcode === 0x11 || (opcode >= 0x28 && opcode <= 0x3e)) {  // call_indirect; loads and stores
    r.skipNumber();
    return r.skipNumber();
  }
  if ((opcode >= 0x20 && opcode <= 0x26) || opcode === 0x3f || opcode === 0x40) return r.skipNumber();
  if (opcode === OP.i32Const || opcode === 0x42) return r.skipNumber();
  if (opcode === 0x43) return r.skip(4);
  if (opcode === 0x44) return r.skip(8);
  if (opcode === 0x1c) return r.skip(r.u32());  // select with its types
  if (opcode === 0xd0) return r.skip(1);  // ref.null
  if (opcode === 0xfc) {
    const sub = r.u32();
    const numbers = [0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 1][sub];
    if (numbers === undefined) throw new Error(`an instruction 0xFC ${sub} that this step does not know`);
    for (let i = 0; i < numbers; ++i) r.skipNumber();
    return;
  }
  throw new Error(`an instruction 0x${opcode.toString(16)} at ${r.at - 1} that this step does not know`);
}

// Each instruction of a function's body, from `r` to `end`: its opcode, its
// first byte and the byte after it, and for a call the function called.
function* instructions(r, end) {
  while (r.at < end) {
    const start = r.at;
    const opcode = r.byte();
    let callee = null;
    if (opcode === OP.call) {
      callee = r.u32();
    } else {
      skipImmediates(r, opcode);
    }
    yield { opcode, start, end: r.at, callee };
  }
}

function readModule(bytes, symbolMap) {
  const module = { bytes, sections: sections(bytes), paramCounts: [], functionTypes: [], importedFunctions: 0,
    importedGlobals: 0, globals: 0, exported: new Set(), inTable: new Set(), bodies: [] };
  const asking = symbolMap.split('\n').find((line) => line.endsWith(`:${ASKS_RETURN_ADDRESS}`));
  module.asks = asking === undefined ? null : Number(asking.split(':')[0]);
  for (const section of module.sections) {
    const r = new Reader(bytes, section.start);
    switch (section.id) {
      case SECTION.type:
        each(r, () => {
          if (r.byte() !== 0x60) throw new Error('a type that is not a function type');
          const params = r.u32();
          r.skip(params);
          module.paramCounts.push(params);
          r.skip(r.u32());
        });
        break;
      case SECTION.import:
        each(r, () => {
          r.skip(r.u32());
          r.skip(r.u32());
          const kind = r.byte();
          if (kind === 0) {
            module.functionTypes.push(r.u32());
            ++module.importedFunctions;
          } else if (kind === 1) {  // a table: its type and limits
            r.skip(1);
            if (r.byte() & 1) r.skipNumber();
            r.skipNumber();
          } else if (kind === 2) {  // a memory: its limits
            if (r.byte() & 1) r.skipNumber();
            r.skipNumber();
          } else if (kind === 3) {  // a global: its type and mutability
            r.skip(2);
            ++module.importedGlobals;
          } else {
            throw new Error(`an import of kind ${kind}`);
          }
        });
        break;
      case SECTION.function:
        each(r, () => module.functionTypes.push(r.u32()));
        break;
      case SECTION.global:
        module.globals = r.u32();
        break;
      case SECTION.export:
        each(r, () => {
          r.skip(r.u32());
          const kind = r.byte();
          const index = r.u32();
          if (kind === 0) module.exported.add(index);
        });
        break;
      case SECTION.element:
        each(r, () => {
          if (r.u32() !== 0) throw new Error('an element segment of a form other than the plain active one');
          for (const op of instructions(r, section.end)) if (op.opcode === OP.end) break;
          each(r, () => module.inTable.add(r.u32()));
        });
        break;
      case SECTION.code:
        each(r, () => {
          const size = r.u32();
          module.bodies.push({ start: r.at, end: r.at + size });
          r.skip(size);
        });
        break;
    }
  }
  return module;
}

// A function's body: its groups of locals, each [count, type], the number of
// locals with its parameters, and where its instructions lie.
function readBody(module, index) {
  const { start, end } = module.bodies[index - module.importedFunctions];
  const r = new Reader(module.bytes, start);
  const groups = [];
  let locals = module.paramCounts[module.functionTypes[index]];
  each(r, () => {
    groups.push([r.u32(), r.byte()]);
    locals += groups.at(-1)[0];
  });
  return { groups, locals, code: r, end };
}

// The indices of the functions that ask for their return address.
function raisingFunctions(module) {
  const raising = new Set();
  for (let index = module.importedFunctions; index < module.functionTypes.length; ++index) {
    const { code, end } = readBody(module, index);
    for (const op of instructions(code, end)) {
      if (op.callee === module.asks) raising.add(index);
    }
  }
  for (const index of raising) {
    // A call from the host or through the table would store no raise site.
    if (module.exported.has(index) || module.inTable.has(index)) {
      throw new Error(`function ${index} asks for its return address but is called from outside or through the table`);
    }
  }
  return raising;
}

// The body of function `index` rewritten, and where in it each offset is to
// be stored and where the call it names starts.
function rewriteBody(module, index, raising, site) {
  const { groups, locals, code, end } = readBody(module, index);
  const body = new Writer();
  const fills = [];
  const own = locals;  // the local that keeps the raise site, after all others
  const raises = raising.has(index);
  body.u32(groups.length + (raises ? 1 : 0));
  for (const [count, type] of groups) {
    body.u32(count);
    body.bytes([type]);
  }
  if (raises) {
    body.bytes([1, I32, OP.globalGet]);
    body.u32(site);
    body.bytes([OP.localSet]);
    body.u32(own);
  }
  let zeroAt = null;  // where the instruction just written starts, if it is `i32.const 0`
  for (const op of instructions(code, end)) {
    const bytes = module.bytes.subarray(op.start, op.end);
    if (op.callee === module.asks) {
      // The level asked for, 0, is the only one answered: the read of the
      // raise site takes the place of both.
      if (zeroAt === null) throw new Error(`function ${index} asks for a return address other than its own`);
      body.truncate(zeroAt);
      body.bytes([OP.localGet]);
      body.u32(own);
      zeroAt = null;
      continue;
    }
    if (op.callee !== null && raising.has(op.callee)) {
      const stored = body.length;
      body.bytes([...fixedConstant(0), OP.globalSet]);
      body.u32(site);
      fills.push({ stored, call: body.length });
    }
    zeroAt = op.opcode === OP.i32Const && bytes.length === 2 && bytes[1] === 0 ? body.length : null;
    body.bytes(bytes);
  }
  return { body, fills };
}

// The module with its raise sites settled.
function settle(bytes, symbolMap) {
  const module = readModule(bytes, symbolMap);
  if (module.asks === null) return bytes;
  if (module.asks >= module.importedFunctions) throw new Error(`${ASKS_RETURN_ADDRESS} is not an imported function`);
  const raising = raisingFunctions(module);
  if (raising.size === 0) return bytes;
  if (!module.sections.some((s) => s.id === SECTION.global)) throw new Error('the module has no global section');
  const site = module.importedGlobals + module.globals;
  const out = new Writer();
  out.bytes(bytes.subarray(0, 8));
  const fills = [];  // where each offset is stored in `out`, and where its call starts
  for (const section of module.sections) {
    const content = new Writer();
    const inContent = [];
    if (section.id === SECTION.global) {
      const r = new Reader(bytes, section.start);
      content.u32(r.u32() + 1);
      content.bytes(bytes.subarray(r.at, section.end));
      content.bytes([I32, MUTABLE, OP.i32Const, 0, OP.end]);
    } else if (section.id === SECTION.code) {
      content.u32(module.bodies.length);
      for (let index = module.importedFunctions; index < module.functionTypes.length; ++index) {
        const { body, fills: inBody } = rewriteBody(module, index, raising, site);
        const at = content.sized(body);
        for (const fill of inBody) inContent.push({ stored: fill.stored + at, call: fill.call + at });
      }
    } else {
      content.bytes(bytes.subarray(section.start, section.end));
    }
    out.bytes([section.id]);
    const at = out.sized(content);
    for (const fill of inContent) fills.push({ stored: fill.stored + at, call: fill.call + at });
  }
  const result = Buffer.from(out.out);
  for (const { stored, call } of fills) result.set(fixedConstant(call), stored);
  return result;
}

const [loader] = process.argv.slice(2);
const moduleFile = loader.replace(/[.]js$/, '.wasm');
const symbolFile = `${loader}.symbols`;
try {
  writeFileSync(moduleFile, settle(readFileSync(moduleFile), readFileSync(symbolFile, 'utf8')));
} catch (error) {
  console.error(`${moduleFile}: the raise sites cannot be settled: ${error.message}`);
  process.exit(1);
}
