// Preloaded into a web program run by node (node --require): the first
// calls of fs.readSync and fs.writeSync on a standard descriptor fail as
// VEKTOR_FAILING_CALLS lists, "CALL FD CODE..." entries between ";", as
// in "read 0 EAGAIN EAGAIN; write 1 EINTR": the first read of descriptor 0
// fails twice with EAGAIN, the first write of descriptor 1 once with
// EINTR; then each call is made as it is. A code is failed with the error
// number that node gives it, negated, and "NOERRNO" with none. Each call
// that failed, "CALL FD CODE" a line, goes to the file that VEKTOR_FAILED
// names, and "... by the system" after one that the system failed.
// With VEKTOR_NONBLOCKING_STDIN set, standard input, a pipe, is made
// non-blocking first, as node makes a pipe that it opens as a stream (a
// parent's spawn could not: it makes the child's standard descriptors
// blocking), so that a read of it while it is empty fails with EAGAIN.
'use strict';
const fs = require('fs');
const os = require('os');

const failing = new Map();
for (const entry of (process.env.VEKTOR_FAILING_CALLS ?? '').split(';')) {
  const [call, fd, ...codes] = entry.trim().split(/\s+/);
  if (call) failing.set(`${call} ${fd}`, codes);
}
const failed = [];
// Paused, the stream reads nothing itself.
if (process.env.VEKTOR_NONBLOCKING_STDIN) process.stdin.pause();

function note(line) {
  failed.push(line);
  fs.writeFileSync(process.env.VEKTOR_FAILED, `${failed.join('\n')}\n`);
}

function failFirst(call, original) {
  return function (fd, ...rest) {
    const codes = failing.get(`${call} ${fd}`);
    if (codes !== undefined && codes.length > 0) {
      const code = codes.shift();
      note(`${call} ${fd} ${code}`);
      const error = new Error(`${code}: failed by the test, ${call}`);
      if (code !== 'NOERRNO') {
        error.code = code;
        error.errno = -os.constants.errno[code];
      }
      throw error;
    }
    try {
      return original.call(this, fd, ...rest);
    } catch (error) {
      note(`${call} ${fd} ${error.code} by the system`);
      throw error;
    }
  };
}

fs.readSync = failFirst('read', fs.readSync);
fs.writeSync = failFirst('write', fs.writeSync);
