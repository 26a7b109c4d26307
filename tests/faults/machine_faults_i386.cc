/*
 * Raises processor faults for the probe by running inline 32-bit x86 assembly.
 */
#include "tests/faults/machine_faults.h"

namespace probe {

// idiv divides the 64-bit edx:eax, so cltd first extends the 1 in eax into edx.
void DivideIntegerByZero() {
  asm volatile("xor %%ecx, %%ecx\n\tmov $1, %%eax\n\tcltd\n\tidiv %%ecx" ::: "eax", "ecx", "edx");
}
void ReadAddressZero() { asm volatile("movl 0, %%eax" ::: "eax"); }
void ReadByteAt(const char* address) { asm volatile("movb (%0), %%al" ::"r"(address) : "al"); }
void WriteAddressSixteen() { asm volatile("movl $0, 16" ::: "memory"); }
void ExecutePrivileged() { asm volatile("hlt"); }
void ExecuteIllegal() { asm volatile("ud2"); }
void Breakpoint() { asm volatile("int3"); }

}  // namespace probe
