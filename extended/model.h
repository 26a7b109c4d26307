// The software model of the extended real: the 80-bit format in integer
// arithmetic, giving bit for bit what the x87 gives under the program's
// control word (64-bit precision, rounding to nearest with ties to even).
//
// Every operation rounds once. Results below the normal range are
// subnormal, rounded once at their own precision; results beyond it are
// infinities. An operand may be any 80-bit pattern: a subnormal or a
// pseudo-denormal (a zero field with the integer bit set) is read by its
// value; a signalling NaN is quieted; a NaN is kept, and of two NaNs the one
// with the larger significand; an unsupported encoding (the integer bit
// clear in a field other than zero) is an invalid operand.
//
// The operations here deliver no fault. They say which fault the x87 would
// raise, next to the result it gives with that fault masked, so that a
// caller decides what to do with it; the model's form of the extended real
// delivers it as the hardware would.
//
// Each build of the model, with its forms of the wide division and of the
// 128-bit integers, has its names in a namespace of its own,
// VEKTOR_MODEL_BUILD, which CMake names after those forms: the tests hold
// the builds of other machines beside the program's.
#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "extended/int128.h"
#include "extended/parts.h"
#include "extended/wide_arithmetic.h"

namespace extended {

// An extended real as the model holds it: its fields as the 80-bit format
// has them. The model's arithmetic is in namespace model, apart from the
// form's operations of the same names, so that an argument does not bring
// both into a call.
struct SoftExtended {
  std::uint64_t significand;
  std::uint16_t sign_exponent;  // the sign bit above the biased exponent
};

namespace model {
inline namespace VEKTOR_MODEL_BUILD {

using Real = SoftExtended;

// The exceptions that fault under the program's control word; underflow,
// a denormal operand and an inexact result do not.
enum class Fault : std::uint8_t { None, InvalidOperation, DivideByZero, Overflow };

// A result as the x87 gives it with its exceptions masked, and the fault the
// unmasked x87 raises for it. Sixteen bytes, so that it comes back in two
// registers.
struct Outcome {
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  Fault fault;

  constexpr Real value() const { return {significand, sign_exponent}; }
};

// a < b as the x87's unordered comparison tells it: false when either is a
// NaN, an invalid operation when either is a signalling NaN or unsupported.
struct Order {
  bool less;
  Fault fault;
};

// The integer nearest to x, ties to even, as the x87 form computes it: as a
// signed 64-bit integer below 2^62, and from 2^62 on as x − 2^63 with 2^63
// added back. Defined for every finite x from −2^63 to below 2^64, where a
// negative integer comes back modulo 2^64; any other x is an invalid
// operation, and its integer means nothing.
struct Integer {
  std::uint64_t value;
  Fault fault;
};

// Every operation comes in two parts: the general one, out of line, for
// any operands, and in front of it a short one, inline, for the common
// case of normal operands with a normal result, which hands every other
// case to the general one. The short ones of the three arithmetic
// operations are also detail::MultiplyNormal, DivideNormal and
// SquareRootNormal, which give nothing where the general part must decide:
// the model's form calls them itself, so that its common case needs no
// frame.
namespace general {
Real FromInteger(Int128 value);
Outcome Multiply(Real a, Real b);
Outcome Divide(Real a, Real b);
Outcome SquareRoot(Real a);
Order Less(Real a, Real b);
Integer RoundToInteger(Real x);
}  // namespace general

namespace detail {

inline constexpr std::uint16_t kSignBit = 0x8000;
inline constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

constexpr std::int32_t FieldOf(Real x) { return x.sign_exponent & 0x7FFF; }

// A field from 1 to 32766 with the integer bit set.
constexpr bool IsNormal(Real x) { return FieldOf(x) >= 1 && FieldOf(x) <= 32766 && (x.significand & kIntegerBit) != 0; }

// Whether (high + low / 2^64) rounds up to high + 1, to nearest with ties
// to even.
constexpr bool RoundsUp(std::uint64_t high, std::uint64_t low) {
  return (low >> 63) != 0 && ((low << 1) != 0 || (high & 1) != 0);
}

// The lower half that stands for remainder / divisor, a fraction of the
// last kept bit: only whether it is zero, below, at or above one half.
constexpr std::uint64_t FractionOf(std::uint64_t remainder, std::uint64_t divisor) {
  if (remainder == 0) return 0;
  const std::uint64_t rest = divisor - remainder;
  if (remainder > rest) return kHalf | 1;
  return remainder == rest ? kHalf : 1;
}

// The quotient of two significands with their top bits set, to 64 bits:
// 2^63 × a/b when a >= b, else 2^64 × a/b, one below in the exponent; and
// the fraction of its last bit that the remainder stands for.
struct SignificandQuotient {
  std::uint64_t quotient;
  std::uint64_t fraction;
  std::int32_t below;  // 1 when a < b
};

inline SignificandQuotient QuotientOf(std::uint64_t a, std::uint64_t b) {
  const bool below = a < b;
  const WideQuotient q = below ? DivideWide(a, 0, b) : DivideWide(a >> 1, a << 63, b);
  return {q.quotient, FractionOf(q.remainder, b), below ? 1 : 0};
}

// The root of significand × 2^(e − 63), a significand with its top bit set
// and any e: the root of significand × 2^63 for an even e, of significand
// × 2^64 for an odd one, which has 64 bits, times 2^(floor(e / 2) − 63).
inline WideRoot RootOf(std::uint64_t significand, std::int32_t e) {
  const bool even = e % 2 == 0;
  return SquareRootWide(even ? significand >> 1 : significand, even ? significand << 63 : 0);
}

// The sign of a product or a quotient of a and b.
constexpr std::uint16_t SignOfProduct(Real a, Real b) {
  return static_cast<std::uint16_t>((a.sign_exponent ^ b.sign_exponent) & kSignBit);
}

// The outcome of a normal result whose significand, rounded or not, fits.
constexpr Outcome Normal(std::uint16_t sign, std::int32_t field, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>(sign | field), Fault::None};
}

}  // namespace detail

// Exact below 2^64 in magnitude, rounded above; never a fault.
inline Real FromInteger(Int128 value) {
  if (value != 0 && value >= -Int128{UINT64_MAX} && value <= Int128{UINT64_MAX}) {
    const bool negative = value < 0;
    const auto magnitude = static_cast<std::uint64_t>(negative ? -value : value);
    const int shift = std::countl_zero(magnitude);
    return {magnitude << shift,
            static_cast<std::uint16_t>((negative ? detail::kSignBit : 0) | (kExponentBias + 63 - shift))};
  }
  return general::FromInteger(value);
}

namespace detail {

inline std::optional<Outcome> MultiplyNormal(Real a, Real b) {
  if (IsNormal(a) && IsNormal(b)) {
    // A product of 127 or 128 bits, shifted up to 128.
    UInt128 product = UInt128{a.significand} * b.significand;
    std::int32_t field = FieldOf(a) + FieldOf(b) - kExponentBias + 1;
    if ((product >> 127) == 0) {
      product <<= 1;
      --field;
    }
    const auto high = static_cast<std::uint64_t>(product >> 64);
    const auto low = static_cast<std::uint64_t>(product);
    // All ones may carry out of the top bit when rounded up, which the
    // general part handles.
    if (field >= 1 && field <= 32766 && high != UINT64_MAX) {
      return Normal(SignOfProduct(a, b), field, high + RoundsUp(high, low));
    }
  }
  return std::nullopt;
}

// The quotient of two significands never rounds up out of 64 bits: below
// 2^64 − 2 when a < b, and below 2^63 × 2 otherwise, which it reaches only
// at 2^64 − 1 exactly.
inline std::optional<Outcome> DivideNormal(Real a, Real b) {
  if (IsNormal(a) && IsNormal(b)) {
    const SignificandQuotient q = QuotientOf(a.significand, b.significand);
    const std::int32_t field = FieldOf(a) - FieldOf(b) + kExponentBias - q.below;
    if (field >= 1 && field <= 32766) {
      return Normal(SignOfProduct(a, b), field, q.quotient + RoundsUp(q.quotient, q.fraction));
    }
  }
  return std::nullopt;
}

// The root of a positive normal value is normal, and never rounds up out
// of 64 bits: its radicand, at most (2^64 − 1) × 2^64, is below
// (2^64 − 1/2)².
inline std::optional<Outcome> SquareRootNormal(Real a) {
  if (IsNormal(a) && (a.sign_exponent & kSignBit) == 0) {
    const std::int32_t e = FieldOf(a) - kExponentBias;
    const WideRoot root = RootOf(a.significand, e);
    // An arithmetic shift: the floor of e / 2 also for a negative e.
    // Never at one half, the root rounds up when the remainder exceeds it.
    return Normal(0, (e >> 1) + kExponentBias, root.root + (root.remainder > root.root));
  }
  return std::nullopt;
}

}  // namespace detail

inline Outcome Multiply(Real a, Real b) {
  if (const std::optional<Outcome> normal = detail::MultiplyNormal(a, b)) return *normal;
  return general::Multiply(a, b);
}

inline Outcome Divide(Real a, Real b) {
  if (const std::optional<Outcome> normal = detail::DivideNormal(a, b)) return *normal;
  return general::Divide(a, b);
}

inline Outcome SquareRoot(Real a) {
  if (const std::optional<Outcome> normal = detail::SquareRootNormal(a)) return *normal;
  return general::SquareRoot(a);
}

inline Order Less(Real a, Real b) {
  if (detail::IsNormal(a) && detail::IsNormal(b)) {
    const bool negative = (a.sign_exponent & detail::kSignBit) != 0;
    if (negative != ((b.sign_exponent & detail::kSignBit) != 0)) return {negative, Fault::None};
    // Alike in sign: the fields, then the significands, decide, reversed
    // for negative values.
    const auto below = [](Real x, Real y) {
      if (x.sign_exponent != y.sign_exponent) return x.sign_exponent < y.sign_exponent;
      return x.significand < y.significand;
    };
    return {negative ? below(b, a) : below(a, b), Fault::None};
  }
  return general::Less(a, b);
}

inline Integer RoundToInteger(Real x) {
  // Positive, from 1 to below 2^64: x = significand × 2^(e − 63).
  const std::int32_t e = detail::FieldOf(x) - kExponentBias;
  if (detail::IsNormal(x) && (x.sign_exponent & detail::kSignBit) == 0 && e >= 0 && e <= 63) {
    const std::int32_t shift = 63 - e;
    const std::uint64_t kept = x.significand >> shift;
    const std::uint64_t dropped = shift == 0 ? 0 : x.significand << (64 - shift);
    return {kept + (detail::RoundsUp(kept, dropped) ? 1 : 0), Fault::None};
  }
  return general::RoundToInteger(x);
}

constexpr Real Magnitude(Real x) { return {x.significand, static_cast<std::uint16_t>(x.sign_exponent & 0x7FFF)}; }

constexpr ExtendedParts PartsOf(Real x) {
  return {(x.sign_exponent >> 15) != 0, static_cast<std::uint16_t>(x.sign_exponent & 0x7FFF), x.significand};
}

constexpr Real FromParts(ExtendedParts parts) {
  return {parts.significand, static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | parts.exponent)};
}

}  // namespace VEKTOR_MODEL_BUILD
}  // namespace model
}  // namespace extended
