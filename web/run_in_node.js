// Under node, `node vektor.js` runs the program at once, and a launcher
// elsewhere requires this loader and calls runInNode. Node's fetch cannot
// load a file: the module is read from beside the loader.
if (typeof require === 'function' && typeof module === 'object') {
  Vektor.runInNode = function() {
    return Vektor({wasmBinary: require('fs').readFileSync(__filename.replace(/[.]js$/, '.wasm'))});
  };
  if (require.main === module) Vektor.runInNode();
}
