// Faults of the processor that runs the probe, each made by a single machine
// instruction, so that the C++ code around them stays well defined. One file
// per processor holds them; the build picks the target's.
#pragma once

namespace probe {

void DivideIntegerByZero();  // returns where the division gives a value
void ReadAddressZero();
void WriteAddressSixteen();
void ExecutePrivileged();
void ExecuteIllegal();
void Breakpoint();

}  // namespace probe
