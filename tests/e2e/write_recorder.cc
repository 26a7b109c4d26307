// Loaded into the program under test with LD_PRELOAD: records the size of
// every write(2) to standard output as one decimal line on the descriptor
// named by VEKTOR_WRITE_LOG, so that a test sees the write boundaries the
// program chose, which files, pipes and terminals do not keep.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);
WriteFn real_write = nullptr;
int log_fd = -1;

// Found when the recorder is loaded, before the program runs: a static
// inside write would need the C++ run-time's guards, and so a shared C++
// run-time of its own in the process under test.
[[gnu::constructor]] void FindWrite() {
  real_write = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  const char* name = std::getenv("VEKTOR_WRITE_LOG");
  log_fd = name != nullptr ? std::atoi(name) : -1;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  const ssize_t result = real_write(fd, bytes, count);
  if (fd == STDOUT_FILENO && log_fd >= 0) {
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%zu\n", count);
    real_write(log_fd, line, static_cast<size_t>(n));
  }
  return result;
}
