/* The least a run can do: read the input in 128-byte requests until it has
 * its 13 lines, and write the program's output in blocks of 128 bytes, the
 * way the program does on a file or pipe. It is hardened as the program is:
 * the options of cmake/hardening.cmake reach every program of the build,
 * this one too. */
#include <unistd.h>

#include "run_output.h"

enum { kBlock = 128, kLines = 13 };

int main(void) {
  char input[kBlock];
  int lines = 0;
  ssize_t n;
  while (lines < kLines && (n = read(0, input, sizeof input)) > 0) {
    for (ssize_t i = 0; i < n; ++i) lines += input[i] == '\n';
  }
  for (size_t at = 0; at < sizeof kOutput; at += kBlock) {
    const size_t rest = sizeof kOutput - at;
    if (write(1, kOutput + at, rest < kBlock ? rest : kBlock) < 0) return 1;
  }
  return 0;
}
