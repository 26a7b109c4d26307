#include "tests/faults/machine_faults.h"

namespace probe {

// Each of these traps, and a trap cannot be caught inside the module.
void DivideIntegerByZero() { asm volatile("i32.const 1\n\ti32.const 0\n\ti32.div_s\n\tdrop"); }
// Address zero lies inside the module's memory and reads and writes like any
// other; the one access that traps is one beyond the end of memory.
void ReadAddressZero() { asm volatile("i32.const -8\n\ti64.load 0\n\tdrop"); }
// The module's stack lies inside its memory: there is no end of it to read
// past, and the probe finds no map of the memory to look for one.
void ReadByteAt(const char*) {}
void WriteAddressSixteen() { asm volatile("i32.const -8\n\ti64.const 0\n\ti64.store 0"); }
void ExecuteIllegal() { asm volatile("unreachable"); }
// WebAssembly has no privileged instruction and no breakpoint: these return.
void ExecutePrivileged() {}
void Breakpoint() {}

}  // namespace probe
