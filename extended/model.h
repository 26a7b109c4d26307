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
#pragma once

#include <cstdint>

#include "extended/int128.h"
#include "extended/parts.h"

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

// Exact below 2^64 in magnitude, rounded above; never a fault.
Real FromInteger(Int128 value);

Outcome Multiply(Real a, Real b);
Outcome Divide(Real a, Real b);
Outcome SquareRoot(Real a);

// a < b as the x87's unordered comparison tells it: false when either is a
// NaN, an invalid operation when either is a signalling NaN or unsupported.
struct Order {
  bool less;
  Fault fault;
};
Order Less(Real a, Real b);

// The integer nearest to x, ties to even, as the x87 form computes it: as a
// signed 64-bit integer below 2^62, and from 2^62 on as x − 2^63 with 2^63
// added back. Defined for every finite x from −2^63 to below 2^64, where a
// negative integer comes back modulo 2^64; any other x is an invalid
// operation, and its integer means nothing.
struct Integer {
  std::uint64_t value;
  Fault fault;
};
Integer RoundToInteger(Real x);

constexpr Real Magnitude(Real x) { return {x.significand, static_cast<std::uint16_t>(x.sign_exponent & 0x7FFF)}; }

constexpr ExtendedParts PartsOf(Real x) {
  return {(x.sign_exponent >> 15) != 0, static_cast<std::uint16_t>(x.sign_exponent & 0x7FFF), x.significand};
}

constexpr Real FromParts(ExtendedParts parts) {
  return {parts.significand, static_cast<std::uint16_t>((parts.negative ? 0x8000 : 0) | parts.exponent)};
}

}  // namespace model
}  // namespace extended
