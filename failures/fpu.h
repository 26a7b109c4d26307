// The floating-point settings under which all arithmetic runs.
#pragma once

#include <cstdint>

namespace failures {

// The x87 control word: invalid operation, division by zero and overflow
// unmasked (each is a fault); underflow, denormal operand and inexact
// masked; a 64-bit significand; rounding to nearest, ties to even.
inline constexpr std::uint16_t DefaultFpuControl = 0x1332;

// Reinitialises the x87, which clears every pending fault, and loads
// DefaultFpuControl. The software model of the extended real computes as
// under that word always and has no unit to set.
void ResetFpu();

}  // namespace failures
