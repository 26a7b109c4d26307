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
//
// The code moves, and with it every offset into it that a section names:
// the debugging sections of a build with -g (DWARF, a source map's
// address) are left out, with a note, and a custom section other than the
// functions' names, the producers and the target's features is refused.
// Whatever this step cannot read for certain it refuses too, naming the
// function or section and the offset: an instruction or a type that it
// does not know, or a body whose reading does not end exactly at its last
// byte with the `end` of its outermost block. The module is compiled
// before it is written.
import { readFileSync, writeFileSync } from 'node:fs';

const ASKS_RETURN_ADDRESS = /^\d+:emscripten_return_address$/;

const SECTION = { custom: 0, type: 1, import: 2, function: 3, global: 6, export: 7, element: 9, code: 10 };
const OP = {
  block: 0x02, loop: 0x03, if: 0x04, end: 0x0b, call: 0x10, drop: 0x1a, select: 0x1c, localGet: 0x20, localSet: 0x21,
  localTee: 0x22, globalGet: 0x23, globalSet: 0x24, i32Const: 0x41, refNull: 0xd0,
};
const I32 = 0x7f;
// The value types written in one byte, by their names. The types of
// references to other heap types take more.
const VALUE_TYPES = new Map([[I32, 'i32'], [0x7e, 'i64'], [0x7d, 'f32'], [0x7c, 'f64'], [0x7b, 'v128'],
  [0x70, 'funcref'], [0x6f, 'externref']]);
const REFERENCE_TYPES = new Set([0x70, 0x6f]);
const NO_VALUE = 0x40;  // the type of a block that gives nothing
const MUTABLE = 1;
const OFFSET_BYTES = 5;
// Custom sections whose contents name no offset in the code, and those of
// the debugging information, which do.
const CUSTOM_KEPT = new Set(['name', 'producers', 'target_features']);
const isDebugging = (name) => name.startsWith('.debug_') || name === 'sourceMappingURL' || name === 'external_debug_info';

const hex = (value) => `0x${value.toString(16)}`;

// Reads the module from `at` on; `what` names the part read, a section or
// a function, for the errors.
class Reader {
  constructor(bytes, at, what) {
    this.bytes = bytes;
    this.at = at;
    this.what = what;
  }

  fail(problem, at = this.at) {
    throw new Error(`${this.what}, offset ${at}: ${problem}`);
  }

  byte() {
    if (this.at >= this.bytes.length) this.fail('the module ends early');
    return this.bytes[this.at++];
  }

  // A LEB128 number of at most 32 bits, unsigned, or with `signed` a
  // signed one of at most 33.
  number(signed = false) {
    const start = this.at;
    let value = 0;
    for (let shift = 0; shift < 35; shift += 7) {
      const b = this.byte();
      value += (b & 0x7f) * 2 ** shift;
      if ((b & 0x80) === 0) return signed && (b & 0x40) !== 0 ? value - 2 ** (shift + 7) : value;
    }
    return this.fail('a number of more than 32 bits', start);
  }

  u32() {
    return this.number();
  }

  // Any LEB128 number, signed or not, read past.
  skipNumber() {
    while (this.byte() & 0x80);
  }

  skip(count) {
    this.at += count;
  }

  // A value type, of one byte.
  valueType() {
    const type = this.byte();
    if (!VALUE_TYPES.has(type)) this.fail(`a value type ${hex(type)} that this step does not know`, this.at - 1);
    return type;
  }

  name() {
    const length = this.u32();
    if (this.at + length > this.bytes.length) this.fail('a name that runs past the module\'s end');
    this.skip(length);
    return Buffer.from(this.bytes.subarray(this.at - length, this.at)).toString();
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
  const r = new Reader(bytes, magic.length, 'the list of sections');
  while (r.at < bytes.length) {
    const id = r.byte();
    const size = r.u32();
    const section = { id, start: r.at, end: r.at + size };
    if (section.end > bytes.length) r.fail(`a section ${id} that runs past the module's end`, section.start);
    if (id === SECTION.custom) section.name = new Reader(bytes, section.start, 'a custom section').name();
    list.push(section);
    r.at = section.end;
  }
  return list;
}

// Reads past the type of a block: none, a value type, or a type's index.
function skipBlockType(r) {
  const type = r.bytes[r.at];
  if (type === NO_VALUE) return r.skip(1);
  if ((type & 0xc0) === 0x40) return r.valueType();  // one byte, as a signed number below 0
  const start = r.at;
  if (r.number(true) < 0) r.fail('a block type that is not a type index', start);
}

// Reads past the immediates of an instruction whose opcode has been read:
// the instructions of WebAssembly 1.0 with sign extension, saturating
// conversions, bulk memory and reference types, which is what the compiler
// emits here.
function skipImmediates(r, opcode) {
  if (opcode <= 0x01 || opcode === 0x05 || opcode === OP.end || opcode === 0x0f || opcode === 0x1a ||
      opcode === 0x1b || (opcode >= 0x45 && opcode <= 0xc4) || opcode === 0xd1) {
    return;  // no immediates
  }
  if (opcode === OP.block || opcode === OP.loop || opcode === OP.if) return skipBlockType(r);
  if (opcode === 0x0c || opcode === 0x0d || opcode === OP.call || opcode === 0xd2) return r.skipNumber();
  if (opcode === 0x0e) {  // br_table: its labels and the default
    for (let n = r.u32(); n >= 0; --n) r.skipNumber();
    return;
  }
  if (opcode === 0x11) {  // call_indirect: the type and the table
    r.skipNumber();
    return r.skipNumber();
  }
  if (opcode >= 0x28 && opcode <= 0x3e) {  // loads and stores: the alignment and the offset
    const start = r.at;
    // A flag of 64 in the alignment would add the index of a memory.
    if (r.u32() >= 64) r.fail('a load or store of a memory other than the first', start);
    return r.skipNumber();
  }
  if ((opcode >= 0x20 && opcode <= 0x26) || opcode === 0x3f || opcode === 0x40) return r.skipNumber();
  if (opcode === OP.i32Const || opcode === 0x42) return r.skipNumber();
  if (opcode === 0x43) return r.skip(4);
  if (opcode === 0x44) return r.skip(8);
  if (opcode === OP.select) return each(r, () => r.valueType());  // select with its types
  if (opcode === OP.refNull) {
    const type = r.byte();
    if (!REFERENCE_TYPES.has(type)) r.fail(`a ref.null of a type ${hex(type)} that this step does not know`, r.at - 1);
    return;
  }
  if (opcode === 0xfc) {
    const start = r.at - 1;
    const sub = r.u32();
    const numbers = [0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 1][sub];
    if (numbers === undefined) r.fail(`an instruction 0xfc ${sub} that this step does not know`, start);
    for (let i = 0; i < numbers; ++i) r.skipNumber();
    return;
  }
  r.fail(`an instruction ${hex(opcode)} that this step does not know`, r.at - 1);
}

// Each instruction of a function's body, from `r` to `end`: its opcode, its
// first byte and the byte after it, and for a call the function called.
// The body ends exactly at `end`, with the `end` of its outermost block:
// an instruction whose immediates were read wrong would leave the reading
// out of step, and it cannot then end there.
function* instructions(r, end) {
  let depth = 1;  // the blocks open, the body's own among them
  while (depth > 0) {
    if (r.at >= end) r.fail('the body ends inside a block');
    const start = r.at;
    const opcode = r.byte();
    let callee = null;
    if (opcode === OP.call) {
      callee = r.u32();
    } else {
      skipImmediates(r, opcode);
    }
    if (opcode === OP.block || opcode === OP.loop || opcode === OP.if) ++depth;
    if (opcode === OP.end) --depth;
    if (r.at > end) r.fail(`an instruction ${hex(opcode)} that runs past the body's end at ${end}`, start);
    yield { opcode, start, end: r.at, callee };
  }
  if (r.at !== end) r.fail(`the body's outermost block ends before the body does, at ${end}`);
}

// Reads past a constant expression, up to its `end`.
function skipConstantExpression(r) {
  for (let opcode = r.byte(); opcode !== OP.end; opcode = r.byte()) skipImmediates(r, opcode);
}

// The linker's list of functions, "index:name" lines: the function that
// stands for emscripten_return_address, or null, and the name of each.
function readSymbols(symbolMap) {
  const names = new Map();
  let asks = null;
  for (const line of symbolMap.split('\n')) {
    const colon = line.indexOf(':');
    if (colon <= 0) continue;
    const index = Number(line.slice(0, colon));
    // Some characters of a name, such as "(" and ",", are written "\XX".
    names.set(index, line.slice(colon + 1).replace(/\\([0-9a-f]{2})/g, (_, code) => String.fromCharCode(parseInt(code, 16))));
    if (!ASKS_RETURN_ADDRESS.test(line)) continue;
    if (asks !== null) throw new Error(`two functions named emscripten_return_address, ${asks} and ${index}`);
    asks = index;
  }
  return { asks, names };
}

function readModule(bytes, symbolMap) {
  const module = { bytes, sections: sections(bytes), types: [], functionTypes: [], importedFunctions: 0,
    importedGlobals: 0, globals: 0, exported: new Set(), inTable: new Set(), bodies: [], ...readSymbols(symbolMap) };
  for (const section of module.sections) {
    const name = Object.keys(SECTION).find((key) => SECTION[key] === section.id) ?? section.id;
    const r = new Reader(bytes, section.start, `the ${name} section`);
    switch (section.id) {
      case SECTION.type:
        each(r, () => {
          if (r.byte() !== 0x60) r.fail('a type that is not a function type', r.at - 1);
          const params = [];
          each(r, () => params.push(r.valueType()));
          const results = [];
          each(r, () => results.push(r.valueType()));
          module.types.push({ params, results });
        });
        break;
      case SECTION.import:
        each(r, () => {
          r.name();
          r.name();
          const kind = r.byte();
          if (kind === 0) {
            module.functionTypes.push(r.u32());
            ++module.importedFunctions;
          } else if (kind === 1) {  // a table: its type and limits
            if (!REFERENCE_TYPES.has(r.valueType())) r.fail('a table of values that are no references', r.at - 1);
            if (r.byte() & 1) r.skipNumber();
            r.skipNumber();
          } else if (kind === 2) {  // a memory: its limits
            if (r.byte() & 1) r.skipNumber();
            r.skipNumber();
          } else if (kind === 3) {  // a global: its type and mutability
            r.valueType();
            r.byte();
            ++module.importedGlobals;
          } else {
            r.fail(`an import of kind ${kind}`, r.at - 1);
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
          r.name();
          const kind = r.byte();
          const index = r.u32();
          if (kind === 0) module.exported.add(index);
        });
        break;
      case SECTION.element:
        each(r, () => {
          if (r.u32() !== 0) r.fail('an element segment of a form other than the plain active one');
          skipConstantExpression(r);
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

// Function `index` as the errors name it: its index and the linker's name.
function describe(module, index) {
  const name = module.names.get(index);
  return name === undefined ? `function ${index}` : `function ${index} (${name})`;
}

// A function's body: the number of its groups of locals and their bytes,
// the number of locals with its parameters, and where its instructions lie.
function readBody(module, index) {
  const { start, end } = module.bodies[index - module.importedFunctions];
  const r = new Reader(module.bytes, start, describe(module, index));
  const groups = r.u32();
  const declared = r.at;
  let locals = module.types[module.functionTypes[index]].params.length;
  for (let i = 0; i < groups; ++i) {
    locals += r.u32();
    r.valueType();
  }
  return { groups, declarations: module.bytes.subarray(declared, r.at), locals, code: r, end };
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
      throw new Error(`${describe(module, index)} asks for its return address but is called from outside or through the table`);
    }
  }
  return raising;
}

// Whether the argument of a request for a return address is 0: the value
// on top of the stack, and the locals that hold 0, known along a run of
// instructions that only put constants and locals on the stack and store
// them, as an unoptimized build passes the argument through locals of its
// own. Any other instruction ends the run: what is known is forgotten.
class ZeroTracker {
  constructor() {
    this.onTop = false;
    this.locals = new Set();
  }

  clear() {
    this.onTop = false;
    this.locals.clear();
  }

  // After the instruction `op`, whose bytes are `bytes`.
  follow(op, bytes) {
    const local = () => new Reader(bytes, 1, 'an instruction').u32();
    if (op.opcode === OP.i32Const) {
      this.onTop = bytes.length === 2 && bytes[1] === 0;
    } else if (op.opcode === OP.localGet) {
      this.onTop = this.locals.has(local());
    } else if (op.opcode === OP.localSet || op.opcode === OP.localTee) {
      if (this.onTop) this.locals.add(local()); else this.locals.delete(local());
      this.onTop &&= op.opcode === OP.localTee;
    } else {
      this.clear();
    }
  }
}

// The body of function `index` rewritten, and where in it each offset is to
// be stored and where the call it names starts.
function rewriteBody(module, index, raising, site) {
  const { groups, declarations, locals, code, end } = readBody(module, index);
  const body = new Writer();
  const fills = [];
  const own = locals;  // the local that keeps the raise site, after all others
  const raises = raising.has(index);
  body.u32(groups + (raises ? 1 : 0));
  body.bytes(declarations);
  if (raises) {
    body.bytes([1, I32, OP.globalGet]);
    body.u32(site);
    body.bytes([OP.localSet]);
    body.u32(own);
  }
  const zero = new ZeroTracker();
  for (const op of instructions(code, end)) {
    const bytes = module.bytes.subarray(op.start, op.end);
    if (op.callee === module.asks) {
      // The level asked for, 0, is the only one answered: the argument is
      // dropped, and the raise site read in place of the call.
      if (!zero.onTop) code.fail('a request for a return address other than its own', op.start);
      body.bytes([OP.drop, OP.localGet]);
      body.u32(own);
      zero.clear();
      continue;
    }
    if (op.callee !== null && raising.has(op.callee)) {
      const stored = body.length;
      body.bytes([...fixedConstant(0), OP.globalSet]);
      body.u32(site);
      fills.push({ stored, call: body.length });
    }
    zero.follow(op, bytes);
    body.bytes(bytes);
  }
  return { body, fills };
}

// The import that stands for emscripten_return_address: void* (int), in
// a module of 32-bit addresses.
function checkAsking(module) {
  const what = describe(module, module.asks);
  if (module.asks >= module.importedFunctions) throw new Error(`${what} is not an imported function`);
  const { params, results } = module.types[module.functionTypes[module.asks]];
  if (params.length !== 1 || params[0] !== I32 || results.length !== 1 || results[0] !== I32) {
    const types = (list) => `(${list.map((type) => VALUE_TYPES.get(type)).join(', ')})`;
    throw new Error(`${what} is of the type ${types(params)} -> ${types(results)}, not (i32) -> (i32)`);
  }
}

// The module with its raise sites settled, and the names of the debugging
// sections left out.
function settle(bytes, symbolMap) {
  const module = readModule(bytes, symbolMap);
  const unchanged = { bytes, dropped: [] };
  if (module.asks === null) return unchanged;
  checkAsking(module);
  const raising = raisingFunctions(module);
  if (raising.size === 0) return unchanged;
  if (!module.sections.some((s) => s.id === SECTION.global)) throw new Error('the module has no global section');
  const site = module.importedGlobals + module.globals;
  const out = new Writer();
  out.bytes(bytes.subarray(0, 8));
  const fills = [];  // where each offset is stored in `out`, and where its call starts
  const dropped = [];
  for (const section of module.sections) {
    const content = new Writer();
    const inContent = [];
    if (section.id === SECTION.custom && isDebugging(section.name)) {
      dropped.push(section.name);
      continue;
    }
    if (section.id === SECTION.custom && !CUSTOM_KEPT.has(section.name)) {
      throw new Error(`a custom section "${section.name}" that this step does not know: it could name offsets in the code`);
    }
    if (section.id === SECTION.global) {
      const r = new Reader(bytes, section.start, 'the global section');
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
  // A fault of this step shows here, rather than in an engine.
  try {
    new WebAssembly.Module(result);
  } catch (error) {
    throw new Error(`the module as rewritten does not compile: ${error.message}`);
  }
  return { bytes: result, dropped };
}

const [loader] = process.argv.slice(2);
const moduleFile = loader.replace(/[.]js$/, '.wasm');
const symbolFile = `${loader}.symbols`;
try {
  const { bytes, dropped } = settle(readFileSync(moduleFile), readFileSync(symbolFile, 'utf8'));
  writeFileSync(moduleFile, bytes);
  if (dropped.length > 0) {
    console.error(`${moduleFile}: note: the debugging sections ${dropped.join(', ')} are left out: ` +
      'they name offsets in the code, which settling the raise sites moves');
  }
} catch (error) {
  console.error(`${moduleFile}: the raise sites cannot be settled: ${error.message}`);
  process.exit(1);
}
