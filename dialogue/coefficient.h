// The correlation coefficient from its exact terms, N / sqrt(A × B), as the
// dialogue writes it: each term converted to the extended real once, and
// each operation rounded once. A and B are not zero.
#pragma once

#include "extended/extended.h"

namespace dialogue {

inline extended::Extended Coefficient(extended::Int128 n, extended::Int128 a, extended::Int128 b) {
  const extended::Extended root =
      extended::SquareRoot(extended::Multiply(extended::ExtendedFromInteger(a), extended::ExtendedFromInteger(b)));
  return extended::Divide(extended::ExtendedFromInteger(n), root);
}

}  // namespace dialogue
