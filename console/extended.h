// The extended real: the 80-bit format with a 64-bit significand, in which
// the coefficient is computed and from which its text is made. Every
// operation here rounds once, to a 64-bit significand, to nearest with ties
// to even. On x86 this is the x87 long double; a target without it would put
// a software model behind these same few names.
#pragma once

#include <limits>

#include "console/integer_text.h"

namespace console {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the extended real needs the 80-bit format with a 64-bit significand");

using Extended = long double;

inline Extended ExtendedFromInteger(Int128 value) { return static_cast<Extended>(value); }
inline Extended Multiply(Extended a, Extended b) { return a * b; }
inline Extended Divide(Extended a, Extended b) { return a / b; }
inline Extended SquareRoot(Extended a) { return __builtin_sqrtl(a); }

}  // namespace console
