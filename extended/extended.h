// The extended real: the 80-bit format with a 64-bit significand, in which
// the coefficient is computed and from which its text is made. Every
// operation rounds once, to a 64-bit significand, to nearest with ties to
// even, as the x87 does under the program's control word; an invalid
// operation, a division by zero and an overflow are faults, and underflow
// and inexact results are not.
//
// The build picks the form behind these names: the x87 long double where
// the compiler has it, a software model of the same format elsewhere. Each
// form's header, extended_form.h, lies in a folder of its own under forms/,
// and only the chosen folder is on the include path. A form provides
//   Extended                   the type
//   ExtendedFromInteger(Int128), Multiply, Divide, SquareRoot
//                              each rounded once
//   Magnitude(x)               |x|, never a fault
//   Less(a, b)                 a < b, for values that are not NaNs
//   RoundToInteger(x)          the integer nearest to x, ties to even, for
//                              a finite x, not negative and below 2^64
//   PartsOf(x), FromParts(p)   the fields, and a value from them (constexpr)
//   ResetFloatingPoint(control)
//                              clears every pending fault and loads the x87
//                              control word; the model follows that word
//                              always and has nothing to set
#pragma once

#include "extended/int128.h"
#include "extended/parts.h"
#include "extended_form.h"

namespace extended {

inline constexpr Extended PositiveInfinity() { return FromParts({false, kExponentAllOnes, kIntegerBit}); }

}  // namespace extended
