// A test program that runs one fault under the program's own run-time, as
// the dialogue would meet it: `fault_probe <fault>`. Before the fault it
// leaves "pending" in the buffer of standard output, which the report must
// write first.
#include <csignal>
#include <cstring>
#include <limits>
#include <new>

#include "console/output.h"
#include "extended/extended.h"
#include "failures/run.h"
#include "tests/faults/machine_faults.h"

// The out-of-memory probe needs a failing malloc, also under the address
// sanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

const char* fault = "";

volatile long double sink;
volatile bool deeper = true;

[[gnu::noinline]] int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return deeper ? Recurse(depth + 1) + frame[0] : 0;
}

void Probe() {
  console::WriteText(console::ConsoleOut, "pending", 0);
  console::StatementFlush(console::ConsoleOut);
  if (std::strcmp(fault, "sqrt") == 0) {
    volatile long double negative = -1;
    sink = extended::Multiply(extended::SquareRoot(negative), 2);
  } else if (std::strcmp(fault, "divide") == 0) {
    volatile long double one = 1;
    volatile long double zero = 0;
    sink = extended::Divide(one, zero);
  } else if (std::strcmp(fault, "overflow") == 0) {
    volatile long double big = 1e4000L;
    sink = extended::Multiply(big, big);
  } else if (std::strcmp(fault, "intdiv") == 0) {
    probe::DivideIntegerByZero();
  } else if (std::strcmp(fault, "read") == 0) {
    probe::ReadAddressZero();
  } else if (std::strcmp(fault, "write") == 0) {
    probe::WriteAddressSixteen();
  } else if (std::strcmp(fault, "privileged") == 0) {
    probe::ExecutePrivileged();
  } else if (std::strcmp(fault, "illegal") == 0) {
    probe::ExecuteIllegal();
  } else if (std::strcmp(fault, "breakpoint") == 0) {
    probe::Breakpoint();
  } else if (std::strcmp(fault, "stack") == 0) {
    sink = Recurse(0);
  } else if (std::strcmp(fault, "memory") == 0) {
    sink = static_cast<long double>(
        reinterpret_cast<std::uintptr_t>(::operator new(std::numeric_limits<std::size_t>::max() / 2)));
  } else if (std::strcmp(fault, "interrupt") == 0) {
    std::raise(SIGINT);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) fault = argv[1];
  failures::RunMain(Probe);
}
