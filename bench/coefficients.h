// The operands of the coefficient of 1024 pairs of vectors with components
// from -100 to 100, as the program forms them: the two sums of squares and
// the numerator, exact integers.
#pragma once

#include <random>
#include <vector>

#include "extended/int128.h"

struct CoefficientTerms {
  extended::Int128 a;  // 6 Sxx - Sx^2
  extended::Int128 b;  // 6 Syy - Sy^2
  extended::Int128 n;  // 6 Sxy - Sx Sy
};

inline std::vector<CoefficientTerms> RandomCoefficientTerms() {
  std::minstd_rand random(20240601);
  std::uniform_int_distribution<int> component(-100, 100);
  std::vector<CoefficientTerms> terms;
  while (terms.size() < 1024) {
    long long sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < 6; ++i) {
      const long long x = component(random);
      const long long y = component(random);
      sx += x;
      sy += y;
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
    }
    const CoefficientTerms t{6 * sxx - sx * sx, 6 * syy - sy * sy, 6 * sxy - sx * sy};
    if (t.a != 0 && t.b != 0) terms.push_back(t);
  }
  return terms;
}
