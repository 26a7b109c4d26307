// Preloaded into a web program run by node (node --require): when the
// program first writes to standard error, which only its failure report
// does, the module's frames on V8's stack then are written to the file that
// VEKTOR_FRAMES names, innermost first, one "FUNCTION OFFSET" line each,
// in decimal. The raising routine is still on the stack as the report is
// written, and the frame of its caller stands at the offset of the call.
'use strict';
const fs = require('fs');

const program = process.argv[1];
const symbols = fs.readFileSync(`${program}.symbols`, 'utf8').split('\n').map((line) => line.slice(line.indexOf(':') + 1));
const instantiate = WebAssembly.instantiate;

function framesNow() {
  const limit = Error.stackTraceLimit;
  Error.stackTraceLimit = Infinity;
  const stack = new Error().stack;
  Error.stackTraceLimit = limit;
  return [...stack.matchAll(/wasm-function\[([0-9]+)\]:0x([0-9a-f]+)/g)].map((m) => `${m[1]} ${parseInt(m[2], 16)}`);
}

WebAssembly.instantiate = function (source, imports) {
  const functions = WebAssembly.Module.imports(new WebAssembly.Module(source)).filter((i) => i.kind === 'function');
  const at = functions.findIndex((_, index) => symbols[index] === 'vektor_write');
  const { module, name } = functions[at];
  const write = imports[module][name];
  let written = false;
  imports[module][name] = function (fd, ...rest) {
    if (fd === 2 && !written) {
      written = true;
      fs.writeFileSync(process.env.VEKTOR_FRAMES, `${framesNow().join('\n')}\n`);
    }
    return write(fd, ...rest);
  };
  return instantiate.call(this, source, imports);
};
