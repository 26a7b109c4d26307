/*
 * Puts the floating-point unit into the state set by DefaultFpuControl.
 */
#include "failures/fpu.h"

#include "extended/extended.h"

namespace failures {

void ResetFpu() { extended::ResetFloatingPoint(DefaultFpuControl); }

}  // namespace failures
