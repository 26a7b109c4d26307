#include "failures/fpu.h"

namespace failures {

void ResetFpu() {
  const std::uint16_t control = DefaultFpuControl;
  asm volatile("fninit\n\tfldcw %0" : : "m"(control));
}

}  // namespace failures
