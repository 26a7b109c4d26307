// The extended real: the 80-bit format with a 64-bit significand, in which
// the coefficient is computed and from which its text is made. Every
// operation here rounds once, to a 64-bit significand, to nearest with ties
// to even. On x86 this is the x87 long double; a target without it would put
// a software model behind these same few names.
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

#include "console/integer_text.h"

namespace console {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the extended real needs the 80-bit format with a 64-bit significand");
static_assert(std::endian::native == std::endian::little,
              "the fields are read from the bytes of a little-endian 80-bit value");

using Extended = long double;

inline Extended ExtendedFromInteger(Int128 value) { return static_cast<Extended>(value); }
inline Extended Multiply(Extended a, Extended b) { return a * b; }
inline Extended Divide(Extended a, Extended b) { return a / b; }
// The x87 instruction itself, rounded under the control word like the rest:
// a library call might test the operand first and turn a negative one into
// a quiet NaN instead of the invalid-operation fault it is.
inline Extended SquareRoot(Extended a) {
  asm("fsqrt" : "+t"(a));
  return a;
}

// |x|, loaded from the bytes of x itself. Once the fields of x have been
// read, a compiler tends to rebuild x from them in memory, piece by piece,
// and the 80-bit load of those pieces waits until they are written; the
// bytes x came in are ready. No encoding faults on this load or on fabs.
inline Extended Magnitude(const Extended& x) {
  Extended magnitude;
  asm("fldt %1\n\tfabs" : "=t"(magnitude) : "m"(x));
  return magnitude;
}

// a < b, for values that are not NaNs.
inline bool Less(Extended a, Extended b) { return std::isless(a, b); }

// The three fields of the 80-bit format. A finite value is
// significand × 2^(exponent − 16446), with the field 0 read as 1.
struct ExtendedParts {
  bool negative;
  std::uint16_t exponent;     // biased by 16383; 0 to 32767
  std::uint64_t significand;  // the top bit is the explicit integer bit
};

inline constexpr std::uint16_t kExponentBias = 16383;
inline constexpr std::uint16_t kExponentAllOnes = 32767;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

inline ExtendedParts PartsOf(Extended x) {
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

inline Extended FromParts(ExtendedParts parts) {
  unsigned char bytes[sizeof(Extended)] = {};
  std::memcpy(bytes, &parts.significand, 8);
  const std::uint16_t top = static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | parts.exponent);
  std::memcpy(bytes + 8, &top, 2);
  Extended x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

inline Extended PositiveInfinity() { return FromParts({false, kExponentAllOnes, kIntegerBit}); }

enum class ExtendedClass : std::uint8_t {
  Zero,      // either sign
  Finite,    // not zero: a normal or subnormal value
  Infinity,  // the all-ones field with the integer bit alone
  NaN,       // the all-ones field with any other significand
};

// An encoding that arithmetic never produces, a field between the extremes
// with the integer bit clear, counts as a NaN: the hardware rejects it as an
// operand just as it rejects a signalling NaN.
inline ExtendedClass ClassOf(ExtendedParts parts) {
  if (parts.exponent == kExponentAllOnes) {
    return parts.significand == kIntegerBit ? ExtendedClass::Infinity : ExtendedClass::NaN;
  }
  if (parts.exponent == 0) return parts.significand == 0 ? ExtendedClass::Zero : ExtendedClass::Finite;
  return (parts.significand & kIntegerBit) != 0 ? ExtendedClass::Finite : ExtendedClass::NaN;
}

// The integer nearest to x, ties to even: the conversion rounds under the
// control word like every operation here, and the integer goes through
// memory, where the 80-bit value itself would stall the reads of its fields.
// x is finite, not negative and below 2^64. From 2^63 on x is an integer
// already, and it loses its top bit exactly before the signed conversion,
// which would fault on it.
inline std::uint64_t RoundToInteger(Extended x) {
  constexpr Extended kTwoTo63 = 0x1p63L;
  const bool top = !Less(x, kTwoTo63);
  if (top) x -= kTwoTo63;
  std::int64_t rounded;
  asm("fistpll %0" : "=m"(rounded) : "t"(x) : "st");
  return static_cast<std::uint64_t>(rounded) + (top ? kIntegerBit : 0);
}

}  // namespace console
