// The model's wide division on any other machine: the compiler's 128-bit
// division, which runs as the machine's 128/64-bit division where there is
// one and as long division in 64-bit steps elsewhere.
#pragma once

#include <cstdint>

#include "extended/int128.h"
#include "extended/wide_quotient.h"

namespace extended::model {

// (high × 2^64 + low) / divisor, for high < divisor, so that the quotient
// has 64 bits.
inline WideQuotient DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  __extension__ typedef unsigned __int128 UInt128;
  const auto quotient = static_cast<std::uint64_t>(((UInt128{high} << 64) | low) / divisor);
  // The remainder is below the divisor, so its low 64 bits are all of it.
  return {quotient, low - quotient * divisor};
}

}  // namespace extended::model
