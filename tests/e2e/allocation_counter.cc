// Loaded into the program under test with LD_PRELOAD: counts the heap
// allocations of the run, and can make them fail. At its exit it writes on
// the descriptor named by VEKTOR_WRITE_LOG one line of two decimal counts:
// the allocations made from the program's first read of standard input,
// which follows its first prompt, and all allocations of the run.
// With VEKTOR_FAIL_ALLOCATION=N the N-th allocation of the run (counting
// from 1) fails; with N+ that one and every later one fail.
// It calls the C library's own allocator directly, so it needs no lookup of
// the next definition; it cannot stand beside a sanitizer's allocator.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

// The C library's functions throw nothing. Declared so, a call of them from
// the replacements, which <cstdlib> declares noexcept, needs no handler
// that would call std::terminate, and the counter no C++ run-time of its
// own: a shared one, loaded with it, would make its own allocations in the
// process.
extern "C" {
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* memory, std::size_t size) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
}

namespace {

bool counting = false;
unsigned long dialogue_allocations = 0;
unsigned long allocations = 0;
unsigned long first_failure = 0;  // 0: none fails
bool failures_persist = false;

// Read before the program's own start-up, which makes its first
// allocation.
[[gnu::constructor]] void ReadPlan() {
  const char* plan = std::getenv("VEKTOR_FAIL_ALLOCATION");
  if (plan == nullptr) return;
  char* end = nullptr;
  first_failure = std::strtoul(plan, &end, 10);
  failures_persist = *end == '+';
}

// Counts an allocation and tells whether it is to fail.
bool Refused() {
  ++allocations;
  if (counting) ++dialogue_allocations;
  const bool refused =
      allocations == first_failure || (failures_persist && first_failure != 0 && allocations > first_failure);
  if (refused) errno = ENOMEM;
  return refused;
}

int PutDecimal(char* line, unsigned long value) {
  char digits[24];
  int d = 0;
  do {
    digits[d++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  int n = 0;
  while (d > 0) line[n++] = digits[--d];
  return n;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return Refused() ? nullptr : __libc_malloc(size); }
void* calloc(std::size_t count, std::size_t size) { return Refused() ? nullptr : __libc_calloc(count, size); }
void* realloc(void* memory, std::size_t size) { return Refused() ? nullptr : __libc_realloc(memory, size); }
void* memalign(std::size_t alignment, std::size_t size) {
  return Refused() ? nullptr : __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** memory, std::size_t alignment, std::size_t size) {
  *memory = memalign(alignment, size);
  return *memory != nullptr ? 0 : ENOMEM;
}

ssize_t read(int fd, void* buffer, std::size_t count) {
  if (fd == STDIN_FILENO) counting = true;
  return syscall(SYS_read, fd, buffer, count);
}

void _exit(int code) {
  const char* log = std::getenv("VEKTOR_WRITE_LOG");
  if (log != nullptr) {
    char line[52];
    int n = PutDecimal(line, dialogue_allocations);
    line[n++] = ' ';
    n += PutDecimal(line + n, allocations);
    line[n++] = '\n';
    syscall(SYS_write, std::atoi(log), line, n);
  }
  syscall(SYS_exit_group, code);
  __builtin_unreachable();
}
}
