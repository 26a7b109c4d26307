#include "tests/faults/machine_faults.h"

namespace probe {

// ARMv7-A need not have a division instruction, and where it has one, a
// division by zero gives 0: nothing faults, and this returns.
void DivideIntegerByZero() {}
void ReadAddressZero() { asm volatile("mov r1, #0\n\tldr r0, [r1]" ::: "r0", "r1"); }
void ReadByteAt(const char* address) { asm volatile("ldrb r0, [%0]" ::"r"(address) : "r0"); }
void WriteAddressSixteen() { asm volatile("mov r1, #16\n\tmov r2, #0\n\tstr r2, [r1]" ::: "r1", "r2", "memory"); }
// The system control register, of the kernel's level.
void ExecutePrivileged() { asm volatile("mrc p15, 0, r0, c1, c0, 0" ::: "r0"); }
void ExecuteIllegal() { asm volatile("udf #0"); }
void Breakpoint() { asm volatile("bkpt #0"); }

}  // namespace probe
