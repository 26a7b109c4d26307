// A test program that runs one fault under the program's own run-time, as
// the dialogue would meet it: `fault_probe <fault>`. Before the fault it
// leaves "pending" in the buffer of standard output, which the report must
// write first.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "console/output.h"
#include "extended/extended.h"
#include "failures/run.h"
#include "platform/platform.h"
#include "tests/faults/machine_faults.h"

// The out-of-memory probe needs a failing malloc, also under the address
// sanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

const char* fault = "";

volatile std::uintptr_t sink;
volatile bool deeper = true;

// Operands that the compiler cannot see, so that the operation runs.
volatile std::int32_t minus_one = -1;
volatile std::int32_t zero = 0;
volatile std::uint16_t large_exponent = 16383 + 13000;
volatile std::size_t huge = std::numeric_limits<std::size_t>::max();

extended::Extended Opaque(std::int32_t value) { return extended::ExtendedFromInteger(value); }

// Keeps a result in memory, so that the operation that makes it is not left
// out; the x87 raises a pending fault at latest at this store.
void Keep(const extended::Extended& x) { asm volatile("" : : "m"(x)); }

// Each floating-point fault in a function of its own, so that each is raised
// at an instruction of its own: side by side in one function, an optimiser
// may end the three operations with one shared store, where the x87 would
// raise all three.
[[gnu::noinline]] void InvalidSquareRoot() {
  Keep(extended::Multiply(extended::SquareRoot(Opaque(minus_one)), Opaque(2)));
}
[[gnu::noinline]] void DivisionByZero() { Keep(extended::Divide(Opaque(1), Opaque(zero))); }
[[gnu::noinline]] void Overflow() {
  const extended::Extended big = extended::FromParts({false, large_exponent, extended::kIntegerBit});
  Keep(extended::Multiply(big, big));
}

[[gnu::noinline]] int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return deeper ? Recurse(depth + 1) + frame[0] : 0;
}

// The first byte past the top of the main stack, from the process's map of
// its memory (/proc/self/maps); null where there is none.
const char* PastTheStack() {
  std::FILE* maps = std::fopen("/proc/self/maps", "r");
  unsigned long long start = 0;
  unsigned long long end = 0;
  char line[512];
  while (maps != nullptr && std::fgets(line, sizeof line, maps) != nullptr) {
    if (std::strstr(line, "[stack]") != nullptr && std::sscanf(line, "%llx-%llx", &start, &end) == 2) break;
    end = 0;
  }
  if (maps != nullptr) std::fclose(maps);
  return reinterpret_cast<const char*>(static_cast<std::uintptr_t>(end));
}

void Probe() {
  // The console's code pages as the dialogue sets them, which every end of
  // a run, a fault's too, puts back.
  platform::SetConsoleCP(1251);
  platform::SetConsoleOutputCP(1251);
  console::WriteText(console::ConsoleOut, "pending", 0);
  console::StatementFlush(console::ConsoleOut);
  if (std::strcmp(fault, "sqrt") == 0) {
    InvalidSquareRoot();
  } else if (std::strcmp(fault, "divide") == 0) {
    DivisionByZero();
  } else if (std::strcmp(fault, "overflow") == 0) {
    Overflow();
  } else if (std::strcmp(fault, "intdiv") == 0) {
    probe::DivideIntegerByZero();
  } else if (std::strcmp(fault, "read") == 0) {
    probe::ReadAddressZero();
  } else if (std::strcmp(fault, "past_stack") == 0) {
    if (const char* top = PastTheStack()) probe::ReadByteAt(top);
  } else if (std::strcmp(fault, "write") == 0) {
    probe::WriteAddressSixteen();
  } else if (std::strcmp(fault, "privileged") == 0) {
    probe::ExecutePrivileged();
  } else if (std::strcmp(fault, "illegal") == 0) {
    probe::ExecuteIllegal();
  } else if (std::strcmp(fault, "breakpoint") == 0) {
    probe::Breakpoint();
  } else if (std::strcmp(fault, "stack") == 0) {
    sink = static_cast<std::uintptr_t>(Recurse(0));
  } else if (std::strcmp(fault, "memory") == 0) {
    // The whole address space, which the program itself already holds part
    // of: no allocator gives it. Half of it would not do, as a 32-bit
    // program on a 64-bit Linux has the full 4 GiB, and 2 GiB of it free.
    sink = reinterpret_cast<std::uintptr_t>(::operator new(huge));
  } else if (std::strcmp(fault, "interrupt") == 0) {
    std::raise(SIGINT);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) fault = argv[1];
  failures::RunMain(Probe);
}
