// The x87 form of the extended real: the compiler's long double, where that
// is the 80-bit format, and the x87 instructions themselves. Every
// operation rounds once, to a 64-bit significand, to nearest with ties to
// even, under the control word that ResetFloatingPoint loads.
//
// Values are classified from their bits, never by arithmetic: the process
// runs with the invalid-operation, zero-divide and overflow faults unmasked,
// so a NaN or an unsupported encoding must not reach an arithmetic operation.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "extended/int128.h"
#include "extended/parts.h"

namespace extended::x87 {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the x87 form needs the 80-bit format with a 64-bit significand");
static_assert(std::endian::native == std::endian::little,
              "the fields are read from the bytes of a little-endian 80-bit value");

using Real = long double;

// Reinitialises the unit, which clears every pending fault, and loads
// `control` into its control word.
inline void ResetFloatingPoint(std::uint16_t control) { asm volatile("fninit\n\tfldcw %0" : : "m"(control)); }

// The halves are exact as extended reals, and so is the upper one scaled by
// 2^64: their sum is the one rounding.
inline Real ExtendedFromInteger(Int128 value) {
  return static_cast<Real>(static_cast<std::int64_t>(value >> 64)) * 0x1p64L +
         static_cast<Real>(static_cast<std::uint64_t>(value));
}
inline Real Multiply(Real a, Real b) { return a * b; }
inline Real Divide(Real a, Real b) { return a / b; }
// The x87 instruction itself, rounded under the control word like the rest:
// a library call might test the operand first and turn a negative one into
// a quiet NaN instead of the invalid-operation fault it is.
inline Real SquareRoot(Real a) {
  asm("fsqrt" : "+t"(a));
  return a;
}

// |x|: the sign bit cleared, which no encoding faults on.
inline Real Magnitude(Real x) { return std::fabs(x); }

// a < b, for values that are not NaNs.
inline bool Less(Real a, Real b) { return std::isless(a, b); }

inline ExtendedParts PartsOf(Real x) {
  unsigned char bytes[sizeof x];
  std::memcpy(bytes, &x, sizeof x);
  ExtendedParts parts;
  std::memcpy(&parts.significand, bytes, 8);
  std::uint16_t top;
  std::memcpy(&top, bytes + 8, 2);
  parts.negative = (top >> 15) != 0;
  parts.exponent = static_cast<std::uint16_t>(top & 0x7FFF);
  return parts;
}

// The bytes of the 80-bit value, with the padding of its slot: 16 bytes on
// a 64-bit machine, 12 on a 32-bit one. The significand is held in 32-bit
// halves, low first: 32-bit Windows aligns a 64-bit integer in a record to
// 8 bytes, which would pad the record past the 12 bytes of its long double.
struct RealBytes {
  std::uint32_t significand_low;
  std::uint32_t significand_high;
  std::uint16_t sign_exponent;
  std::uint16_t padding[(sizeof(Real) - 10) / 2];
};
static_assert(sizeof(RealBytes) == sizeof(Real));

constexpr Real FromParts(ExtendedParts parts) {
  const auto top = static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | parts.exponent);
  const auto low = static_cast<std::uint32_t>(parts.significand);
  const auto high = static_cast<std::uint32_t>(parts.significand >> 32);
  return std::bit_cast<Real>(RealBytes{low, high, top, {}});
}

// The integer nearest to x, ties to even: the conversion rounds under the
// control word like every operation here, and the integer goes through
// memory, where the 80-bit value itself would stall the reads of its fields.
// x is finite, not negative and below 2^64. From 2^62 on x is a multiple of
// one half, and it loses 2^63 exactly before the signed conversion, which
// would fault on 2^63 and above; 2^63 − 1/2, a tie, rounds to 2^63.
inline std::uint64_t RoundToInteger(Real x) {
  constexpr Real kTwoTo62 = 0x1p62L;
  constexpr Real kTwoTo63 = 0x1p63L;
  const bool top = !Less(x, kTwoTo62);
  if (top) x -= kTwoTo63;
  std::int64_t rounded;
  asm("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
  return static_cast<std::uint64_t>(rounded) + (top ? kIntegerBit : 0);
}

}  // namespace extended::x87
