/*
 * Checks the extremes, component sums and scalar products of six-component vectors against literal
 * results, including components at the ends of the 32-bit range.
 */
#include "vektor/uvektor.h"

#include <gtest/gtest.h>

namespace {

using vektor::TVektor;

TEST(Statistics, PositionsAndValues) {
  struct Case {
    TVektor v;
    std::int32_t index_of_max, index_of_min, max, min;
  };
  // Positions count from 1, and the first of equal components wins: in the first row 9 is found at
  // 2, not 3, and 1 at 4, not 5.
  const Case cases[] = {
      {{5, 9, 9, 1, 1, 3}, 2, 4, 9, 1},
      {{4, 4, 4, 4, 4, 4}, 1, 1, 4, 4},
      {{-3, -7, -1, -7, -2, -1}, 3, 2, -1, -7},
      {{1, 2, 3, 4, 5, 6}, 6, 1, 6, 1},
      {{INT32_MIN, 0, INT32_MAX, INT32_MIN, 0, INT32_MAX}, 3, 1, INT32_MAX, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vektor::IndexOfMax(c.v), c.index_of_max);
    EXPECT_EQ(vektor::IndexOfMin(c.v), c.index_of_min);
    EXPECT_EQ(vektor::MaxComponent(c.v), c.max);
    EXPECT_EQ(vektor::MinComponent(c.v), c.min);
  }
}

TEST(Statistics, SumsAreExact) {
  const TVektor a = {1, 2, 3, 4, 5, 6};
  const TVektor b = {6, 5, 4, 3, 2, 1};
  EXPECT_TRUE(vektor::ComponentSum(a) == 21);
  EXPECT_TRUE(vektor::ScalarProduct(a, a) == 91);
  EXPECT_TRUE(vektor::ScalarProduct(a, b) == 56);

  // Six times -2^31 leaves the 32-bit range, and six times 2^62 exceeds even 2^64, so a total kept
  // in 64 bits would wrap and fail here.
  const TVektor low = {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
  EXPECT_EQ(console::IntegerToText(vektor::ComponentSum(low)).view(), "-12884901888");
  EXPECT_EQ(console::IntegerToText(vektor::ScalarProduct(low, low)).view(), "27670116110564327424");
}

}  // namespace
