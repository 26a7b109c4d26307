// The software model behind the names of the extended real. An operation
// that the x87 would fault on delivers that fault through the platform's
// fault handler, with the x87's exception code and the address of the code
// that called the operation, and does not return.
#pragma once

#include "extended/model.h"

namespace extended {

using Extended = SoftExtended;

// Out of line, so that the address they return to is their caller's.
[[gnu::noinline]] Extended Multiply(Extended a, Extended b);
[[gnu::noinline]] Extended Divide(Extended a, Extended b);
[[gnu::noinline]] Extended SquareRoot(Extended a);
[[gnu::noinline]] bool Less(Extended a, Extended b);
[[gnu::noinline]] std::uint64_t RoundToInteger(Extended x);

inline Extended ExtendedFromInteger(Int128 value) { return model::FromInteger(value); }

using model::FromParts;
using model::Magnitude;
using model::PartsOf;

// The model computes as under the program's control word always.
inline void ResetFloatingPoint(std::uint16_t) {}

}  // namespace extended
