#!/usr/bin/env node
// Runs the installed web program under node, on the process's own standard
// streams, as `node build-web/vektor.js` runs the one in the build.
'use strict';
require(require('path').join(__dirname, '@NODE_PROGRAM_FROM_BIN@', 'vektor.js')).runInNode();
