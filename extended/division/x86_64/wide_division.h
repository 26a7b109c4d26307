// The model's wide division on x86-64: the machine's own 128/64-bit
// division. The compiler reaches it only through a run-time routine, since
// it cannot know that the quotient fits; the call and the routine's tests
// cost about as much as the instruction.
#pragma once

#include <cstdint>

#include "extended/wide_quotient.h"

namespace extended::model {
inline namespace VEKTOR_MODEL_BUILD {

// (high × 2^64 + low) / divisor, for high < divisor, so that the quotient
// has 64 bits and the instruction does not fault.
inline WideQuotient DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  WideQuotient q;
  asm("divq %[divisor]" : "=a"(q.quotient), "=d"(q.remainder) : "a"(low), "d"(high), [divisor] "rm"(divisor));
  return q;
}

}  // namespace VEKTOR_MODEL_BUILD
}  // namespace extended::model
