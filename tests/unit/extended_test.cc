#include "extended/extended.h"

#include <gtest/gtest.h>

#include "tests/unit/extended_values.h"
#include "tests/unit/fault_flags.h"

namespace {

using extended::Extended;
using extended::Int128;
using test_values::Bits;
using test_values::Integer;
using test_values::Quotient;

constexpr Int128 kTwoTo64 = Int128{1} << 64;

TEST(RoundToInteger, NearestWithTiesToEven) {
  struct Case {
    Extended x;
    std::uint64_t rounded;
  };
  const Case cases[] = {
      {Integer(0), 0},
      {Bits(false, 0, 1), 0},  // subnormal
      {Quotient(1, 4), 0},
      {Quotient(1, 2), 0},                          // tie, to the even 0
      {Bits(false, 16382, 0x8000000000000001), 1},  // just above one half
      {Bits(false, 16382, 0xFFFFFFFFFFFFFFFF), 1},  // just below 1
      {Quotient(3, 2), 2},
      {Quotient(5, 2), 2},
      {Quotient(7, 2), 4},
      {Quotient(400000000000000001, 4), 100000000000000000},
      {Quotient((Int128{1} << 63) + 1, 2), 0x4000000000000000},  // tie at the last fraction bit
      {Quotient((Int128{1} << 63) + 3, 2), 0x4000000000000002},
      // Ties next to 2^63, where the signed conversion ends.
      {Quotient(kTwoTo64 - 3, 2), 0x7FFFFFFFFFFFFFFE},
      {Quotient(kTwoTo64 - 1, 2), 0x8000000000000000},
      {Integer(kTwoTo64 - 1), 0xFFFFFFFFFFFFFFFF},  // no fraction bits left
  };
  test_flags::Clear();
  for (const Case& c : cases) {
    EXPECT_EQ(extended::RoundToInteger(c.x), c.rounded) << test_values::Describe(c.x);
  }
  // The x87's invalid operation, which the program's control word makes a
  // fault.
  EXPECT_EQ(test_flags::Raised(test_flags::kInvalid), 0);
}

}  // namespace
