// Loaded into the program under test with LD_PRELOAD: records the size of
// every write(2) to standard output as one decimal line on the descriptor
// named by VEKTOR_WRITE_LOG, so that a test sees the write boundaries the
// program chose, which files, pipes and terminals do not keep.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  using WriteFn = ssize_t (*)(int, const void*, size_t);
  static const WriteFn real_write = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
  static const int log_fd = [] {
    const char* name = std::getenv("VEKTOR_WRITE_LOG");
    return name != nullptr ? std::atoi(name) : -1;
  }();
  const ssize_t result = real_write(fd, bytes, count);
  if (fd == STDOUT_FILENO && log_fd >= 0) {
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%zu\n", count);
    real_write(log_fd, line, static_cast<size_t>(n));
  }
  return result;
}
