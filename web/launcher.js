#!/usr/bin/env node
// Runs the installed web program under node, on the process's own standard
// streams, as `node build-web/vektor.js` runs the one in the build.
'use strict';
const fs = require('fs');
const path = require('path');

const dir = path.join(__dirname, '@NODE_PROGRAM_FROM_BIN@');
require(path.join(dir, 'vektor.js'))({ wasmBinary: fs.readFileSync(path.join(dir, 'vektor.wasm')) });
