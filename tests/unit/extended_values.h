// Extended reals for the tables of the tests, written alike for every form
// of the extended real: by their fields, or as the extended real nearest to
// a quotient of two integers that are themselves exact. A decimal such as
// 0.015 is Quotient(15, 1000), rounded once like the compiler's literal.
#pragma once

#include <string>

#include "extended/extended.h"
#include "tests/unit/parts_text.h"

namespace test_values {

using extended::Extended;
using extended::Int128;

inline Extended Bits(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return extended::FromParts({negative, exponent, significand});
}

inline Extended Integer(Int128 n) { return extended::ExtendedFromInteger(n); }

// n and d below 2^64 in magnitude, so that only the quotient rounds.
inline Extended Quotient(Int128 n, Int128 d) { return extended::Divide(Integer(n), Integer(d)); }

inline Extended NegativeZero() { return Bits(true, 0, 0); }

inline std::string Describe(Extended x) { return extended::Describe(extended::PartsOf(x)); }

}  // namespace test_values
