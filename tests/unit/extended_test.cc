#include "extended/extended.h"

#include <gtest/gtest.h>

namespace {

using extended::Extended;

Extended Bits(std::uint16_t exponent, std::uint64_t significand) {
  return extended::FromParts({false, exponent, significand});
}

TEST(RoundToInteger, NearestWithTiesToEven) {
  struct Case {
    Extended x;
    std::uint64_t rounded;
  };
  const Case cases[] = {
      {0.0L, 0},
      {Bits(0, 1), 0},  // subnormal
      {0.25L, 0},
      {0.5L, 0},                             // tie, to the even 0
      {Bits(16382, 0x8000000000000001), 1},  // just above one half
      {Bits(16382, 0xFFFFFFFFFFFFFFFF), 1},  // just below 1
      {1.5L, 2},
      {2.5L, 2},
      {3.5L, 4},
      {1e17L + 0.25L, 100000000000000000},
      {0x1p62L + 0.5L, 0x4000000000000000},  // tie at the last fraction bit
      {0x1p62L + 1.5L, 0x4000000000000002},
      {0xFFFFFFFFFFFFFFFFp0L, 0xFFFFFFFFFFFFFFFF},  // no fraction bits left
  };
  for (const Case& c : cases) {
    EXPECT_EQ(extended::RoundToInteger(c.x), c.rounded) << static_cast<double>(c.x);
  }
}

}  // namespace
