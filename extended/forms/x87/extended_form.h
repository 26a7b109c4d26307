// The x87 form behind the names of the extended real.
#pragma once

#include "extended/x87.h"

namespace extended {

using Extended = x87::Real;

using x87::Divide;
using x87::ExtendedFromInteger;
using x87::FromParts;
using x87::Less;
using x87::Magnitude;
using x87::Multiply;
using x87::PartsOf;
using x87::ResetFloatingPoint;
using x87::RoundToInteger;
using x87::SquareRoot;

}  // namespace extended
