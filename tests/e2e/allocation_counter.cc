// Loaded into the program under test with LD_PRELOAD: counts the heap
// allocations made from the program's first read of standard input, which
// follows its first prompt, to its exit, and writes the count as one
// decimal line on the descriptor named by VEKTOR_WRITE_LOG when it exits.
// It calls the C library's own allocator directly, so it needs no lookup of
// the next definition; it cannot stand beside a sanitizer's allocator.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

bool counting = false;
unsigned long allocations = 0;

void* Counted(void* memory) {
  if (counting) ++allocations;
  return memory;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Counted(__libc_malloc(size)); }
void* calloc(std::size_t count, std::size_t size) { return Counted(__libc_calloc(count, size)); }
void* realloc(void* memory, std::size_t size) { return Counted(__libc_realloc(memory, size)); }
void* memalign(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return Counted(__libc_memalign(alignment, size)); }
int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  *memory = Counted(__libc_memalign(alignment, size));
  return *memory != nullptr ? 0 : 12;  // ENOMEM
}

ssize_t read(int fd, void* buffer, std::size_t count) {
  if (fd == STDIN_FILENO) counting = true;
  return syscall(SYS_read, fd, buffer, count);
}

void _exit(int code) {
  const char* log = std::getenv("VEKTOR_WRITE_LOG");
  if (log != nullptr) {
    char line[24];
    int n = 0;
    char digits[24];
    int d = 0;
    unsigned long value = allocations;
    do {
      digits[d++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (d > 0) line[n++] = digits[--d];
    line[n++] = '\n';
    syscall(SYS_write, std::atoi(log), line, n);
  }
  syscall(SYS_exit_group, code);
  __builtin_unreachable();
}
}
