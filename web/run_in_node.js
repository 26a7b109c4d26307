// Run as `node vektor.js`, the module starts the program at once, with the
// module file read from beside the script: node's fetch cannot load a file.
if (typeof require === 'function' && typeof module === 'object' && require.main === module) {
  Vektor({wasmBinary: require('fs').readFileSync(__filename.replace(/[.]js$/, '.wasm'))});
}
