/*
 * Raises processor faults for the probe by running inline x86-64 assembly.
 */
#include "tests/faults/machine_faults.h"

namespace probe {

void DivideIntegerByZero() {
  asm volatile("xor %%ecx, %%ecx\n\tmov $1, %%eax\n\tcltd\n\tidiv %%ecx" ::: "eax", "ecx", "edx");
}
void ReadAddressZero() { asm volatile("movq 0, %%rax" ::: "rax"); }
void WriteAddressSixteen() { asm volatile("movq $0, 16" ::: "memory"); }
// hlt is reserved for ring 0, so at user level it faults.
void ExecutePrivileged() { asm volatile("hlt"); }
void ExecuteIllegal() { asm volatile("ud2"); }
void Breakpoint() { asm volatile("int3"); }

}  // namespace probe
