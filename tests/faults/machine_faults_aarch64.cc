#include "tests/faults/machine_faults.h"

namespace probe {

// A division by zero gives 0 on aarch64: nothing faults, and this returns.
void DivideIntegerByZero() { asm volatile("mov w1, #1\n\tsdiv w0, w1, wzr" ::: "w0", "w1"); }
void ReadAddressZero() { asm volatile("mov x1, #0\n\tldr x0, [x1]" ::: "x0", "x1"); }
void ReadByteAt(const char* address) { asm volatile("ldrb w0, [%0]" ::"r"(address) : "w0"); }
void WriteAddressSixteen() { asm volatile("mov x1, #16\n\tstr xzr, [x1]" ::: "x1", "memory"); }
// A system register of the kernel's level.
void ExecutePrivileged() { asm volatile("mrs x0, sctlr_el1" ::: "x0"); }
void ExecuteIllegal() { asm volatile("udf #0"); }
void Breakpoint() { asm volatile("brk #0"); }

}  // namespace probe
