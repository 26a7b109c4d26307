#include "console/real_digits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "extended/ten_powers.h"
#include "tests/unit/extended_values.h"
#include "tests/unit/fault_flags.h"

namespace {

using extended::Extended;
using extended::ExtendedParts;
using extended::Int128;
using extended::UInt128;
using test_values::Integer;
using test_values::Quotient;

Extended Bits(std::uint16_t exponent, std::uint64_t significand) {
  return test_values::Bits(false, exponent, significand);
}

constexpr Int128 kTenTo20 = Int128{10000000000} * 10000000000;

// 1 <= s < 16, the range of a scaled value.
bool InScaledRange(Extended s) { return !extended::Less(s, Integer(1)) && extended::Less(s, Integer(16)); }

ExtendedParts Fields(Extended x) { return extended::PartsOf(x); }

std::string Rounded(Extended s, std::int32_t count) {
  return std::string(console::RealDigits(s, count).digits, static_cast<std::size_t>(count) + 1);
}

// Faults the process would trap on: none may be raised.
int Faults() { return test_flags::Raised(test_flags::kFaults); }

TEST(RealDigits, Table) {
  struct Case {
    Extended s;
    std::int32_t count;
    std::string digits;
  };
  const Case cases[] = {
      // The image is 12500000000000000: D[4] = "5" rounds up, D[3] = "2" not.
      {Quotient(1, 8), 3, "0013"},
      {Quotient(1, 8), 2, "001"},
      // The image 12449999999999999: only D[4] = "4" decides, not the nines.
      {Quotient(12449999999999999, 100000000000000000), 3, "0012"},
      // A carry through every digit into D[0].
      {Quotient(99999, 10000), 4, "10000"},
      {Quotient(96, 100), 1, "01"},
      {Integer(0), 1, "00"},
      // From count 18 on: the 19 image digits, then zeros, unrounded.
      {Quotient(987654321987654321, 1000000000000000000), 18, "0098765432198765432"},
      {Quotient(1, 2), 22, "005" + std::string(20, '0')},
      // s × 10^17 = m × 5^17 / 2 for s = m / 2^18: a tie at the integer
      // step, which goes to even: 381469726562.5 and 1144409179687.5.
      {Bits(16383 - 18, 1ull << 63), 18, "0000000381469726562"},
      {Bits(16383 - 17, 3ull << 62), 18, "0000001144409179688"},
      // The largest s below 10 and below 16: the image reaches 10^18 and
      // 1.6 × 10^18.
      {Bits(16386, 0x9FFFFFFFFFFFFFFF), 18, "1000000000000000000"},
      {Bits(16386, 0xFFFFFFFFFFFFFFFF), 1, "16"},
      {Quotient(31, 2), 1, "16"},
      {Integer(10), 255, "1" + std::string(255, '0')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Rounded(c.s, c.count), c.digits) << test_values::Describe(c.s) << " count " << c.count;
  }
}

// The same rule on integers: s = significand × 2^(exponent − 16446), the
// product significand × 10^17 exact in 128 bits, rounded to 64 significant
// bits, then to an integer, then the decimal string rounded half up.
std::uint64_t ExactImage(ExtendedParts s) {
  const UInt128 product = UInt128{s.significand} * 100000000000000000ull;
  if (product == 0) return 0;
  std::int32_t bits = 128;
  while (((product >> (bits - 1)) & 1) == 0) --bits;
  std::int32_t dropped = bits > 64 ? bits - 64 : 0;
  UInt128 kept = product >> dropped;
  const UInt128 lost = product - (kept << dropped);
  if (dropped > 0) {
    const UInt128 half = UInt128{1} << (dropped - 1);
    if (lost > half || (lost == half && (kept & 1) != 0)) ++kept;
    if (kept >> 64 != 0) {
      kept >>= 1;
      ++dropped;
    }
  }
  // The rounded product is kept / 2^shift, with shift at least 3 since s is
  // below 16.
  const std::int32_t shift = 16446 - s.exponent - dropped;
  if (shift > 65) return 0;
  const UInt128 whole = kept >> shift;
  const UInt128 twice_rest = (kept - (whole << shift)) * 2;
  const UInt128 one = UInt128{1} << shift;
  const bool up = twice_rest > one || (twice_rest == one && (whole & 1) != 0);
  return static_cast<std::uint64_t>(whole + (up ? 1 : 0));
}

std::string ExactDigits(ExtendedParts s, std::int32_t count) {
  std::uint64_t image = ExactImage(s);
  std::string tail;
  if (count >= 18) {
    tail.assign(static_cast<std::size_t>(count - 18), '0');
  } else {
    std::uint64_t unit = 1;
    for (std::int32_t i = count; i < 17; ++i) unit *= 10;
    const bool up = image / unit % 10 >= 5;
    image = image / unit / 10 + (up ? 1 : 0);
  }
  std::string head(static_cast<std::size_t>(count < 18 ? count + 1 : 19), '0');
  for (auto digit = head.rbegin(); digit != head.rend(); ++digit, image /= 10) {
    *digit = static_cast<char>('0' + image % 10);
  }
  return head + tail;
}

TEST(RealDigits, AgreesWithExactIntegerArithmetic) {
  std::mt19937_64 random(20240603);
  std::uniform_int_distribution<std::int32_t> shift(-70, 3);
  std::uniform_int_distribution<std::int32_t> count(1, 30);
  // 2^64 / 5^17 < u < 2^65 / 5^17: u × 5^17 has 65 bits.
  std::uniform_int_distribution<std::uint64_t> odd_factor(24178517 / 2, 48357031 / 2);
  std::uniform_int_distribution<std::uint64_t> odd_multiple(0, (1u << 21) - 1);
  test_flags::Clear();
  for (int i = 0; i < 300000; ++i) {
    const std::uint16_t exponent = static_cast<std::uint16_t>(16383 + shift(random));
    ExtendedParts s{false, exponent, random() | extended::kIntegerBit};
    switch (i % 3) {
      case 1: {
        // m / 2^18 with m odd: the image is a tie at the integer step.
        const std::uint64_t m = odd_multiple(random) * 2 + 1;
        const Extended value = extended::Multiply(Integer(m), Bits(16383 - 18, extended::kIntegerBit));
        s = extended::PartsOf(value);
        break;
      }
      case 2: {
        // u × 2^q with u × 5^17 odd and of 65 bits: the product with 10^17
        // is a tie between two extended reals.
        const std::uint64_t u = odd_factor(random) * 2 + 1;
        const std::int32_t length = 64 - __builtin_clzll(u);
        s.significand = u << (64 - length);
        break;
      }
    }
    const std::int32_t n = i % 100 == 0 ? 18 + static_cast<std::int32_t>(random() % 238) : count(random);
    const Extended value = extended::FromParts(s);
    ASSERT_EQ(Rounded(value, n), ExactDigits(s, n))
        << std::hex << s.exponent << " " << s.significand << std::dec << " count " << n;
  }
  EXPECT_EQ(Faults(), 0);
}

TEST(DecimalScale, Table) {
  struct Case {
    Extended a;
    std::int32_t exponent;
  };
  const Case cases[] = {
      {Integer(1), 0},
      {Quotient(63, 4), 0},
      {Integer(16), 1},
      {Quotient(1, 2), -1},
      {Integer(kTenTo20), 19},                  // scaled to exactly 10
      {Bits(1, extended::kIntegerBit), -4932},  // the smallest normal value
      {Bits(0, 0x7FFFFFFFFFFFFFFF), -4932},     // the largest subnormal one
      {Bits(0, 1), -4951},                      // the smallest of all
      {Bits(32766, 0xFFFFFFFFFFFFFFFF), 4931},  // the largest, scaled to 11.9
      // 2^16374 is 1.15 × 10^4929, but the estimate of log10(2), kept below
      // it, asks for 10^4928 only and leaves 11.5.
      {Bits(16383 + 16374, extended::kIntegerBit), 4928},
  };
  test_flags::Clear();
  for (const Case& c : cases) {
    const console::ScaledReal result = console::DecimalScale(c.a);
    EXPECT_EQ(result.exponent, c.exponent) << test_values::Describe(c.a);
    EXPECT_TRUE(InScaledRange(result.scaled)) << test_values::Describe(c.a);
  }
  EXPECT_EQ(Fields(console::DecimalScale(Integer(kTenTo20)).scaled), Fields(Integer(10)));
  const console::ScaledReal zero = console::DecimalScale(Integer(0));
  EXPECT_EQ(Fields(zero.scaled), Fields(Integer(0)));
  EXPECT_EQ(zero.exponent, 0);
  EXPECT_EQ(Faults(), 0);
}

// Over the whole range of finite values: no fault, and a result in [1, 16).
TEST(DecimalScale, EveryExponent) {
  std::mt19937_64 random(7);
  test_flags::Clear();
  for (std::uint16_t exponent = 0; exponent < 32767; ++exponent) {
    const std::uint64_t significand = exponent == 0 ? (random() >> 1) | 1 : random() | extended::kIntegerBit;
    const console::ScaledReal result = console::DecimalScale(Bits(exponent, significand));
    ASSERT_TRUE(InScaledRange(result.scaled)) << exponent;
    ASSERT_TRUE(result.exponent >= -4951 && result.exponent <= 4932) << exponent;
  }
  EXPECT_EQ(Faults(), 0);
}

TEST(ScaleByPowerOfTen, ExactPowersAndTheLimit) {
  const Extended subnormal = Bits(0, 12345);
  EXPECT_EQ(extended::PartsOf(console::ScaleByPowerOfTen(subnormal, 0)).significand, 12345u);
  EXPECT_EQ(Fields(console::ScaleByPowerOfTen(Integer(7), 20)), Fields(Integer(7 * kTenTo20)));
  EXPECT_EQ(Fields(console::ScaleByPowerOfTen(Integer(7 * kTenTo20), -20)), Fields(Integer(7)));
  // 3 × 10^27 needs 65 bits: the one product rounds as the conversion does.
  EXPECT_EQ(Fields(console::ScaleByPowerOfTen(Integer(3), 27)), Fields(Integer(3 * kTenTo20 * 10000000)));
  // 10^544 is 10^0 × 10^32 × 10^512, each product rounded on its own; here
  // that is 10^544 rounded once, worked out in exact rational arithmetic.
  EXPECT_EQ(Fields(console::ScaleByPowerOfTen(Integer(1), 544)), (ExtendedParts{false, 0x470E, 0x8BF61451432D7BC3}));
  test_flags::Clear();
  // From 5120 on, no arithmetic: infinity or zero whatever the value.
  for (const std::int32_t n : {5120, 2147483647}) {
    const ExtendedParts up = extended::PartsOf(console::ScaleByPowerOfTen(Integer(-3), n));
    EXPECT_EQ(extended::ClassOf(up), extended::ExtendedClass::Infinity);
    EXPECT_FALSE(up.negative);
    const ExtendedParts down =
        extended::PartsOf(console::ScaleByPowerOfTen(Bits(16383 + 13287, extended::kIntegerBit), -n));
    EXPECT_EQ(extended::ClassOf(down), extended::ExtendedClass::Zero);
    EXPECT_FALSE(down.negative);
  }
  EXPECT_EQ(extended::ClassOf(extended::PartsOf(console::ScaleByPowerOfTen(Integer(1), INT32_MIN))),
            extended::ExtendedClass::Zero);
  EXPECT_EQ(Faults(), 0);
}

}  // namespace
