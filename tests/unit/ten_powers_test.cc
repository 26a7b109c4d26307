#include "extended/ten_powers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using extended::ExtendedParts;

// 5^m as little-endian 32-bit limbs, grown one factor of 5 at a time.
class PowerOfFive {
 public:
  void MultiplyByFive() {
    std::uint64_t carry = 0;
    for (std::uint32_t& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * 5 + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }

  std::int32_t BitLength() const {
    std::int32_t length = static_cast<std::int32_t>(limbs_.size()) * 32;
    for (std::uint32_t top = limbs_.back(); (top & 0x80000000u) == 0; top <<= 1) --length;
    return length;
  }

  bool Bit(std::int32_t i) const { return i >= 0 && ((limbs_[static_cast<std::size_t>(i / 32)] >> (i % 32)) & 1) != 0; }

  bool AnyBitBelow(std::int32_t i) const {
    for (std::int32_t j = 0; j < i; ++j) {
      if (Bit(j)) return true;
    }
    return false;
  }

 private:
  std::vector<std::uint32_t> limbs_{1};
};

struct Nearest {
  ExtendedParts parts;
  bool exact;
};

// The extended real nearest to 10^m = 5^m × 2^m, ties to even: the top 64
// bits of 5^m, rounded by the bits below them.
Nearest NearestTo(std::int32_t m, const PowerOfFive& five) {
  std::int32_t length = five.BitLength();
  std::uint64_t top = 0;
  for (std::int32_t i = length - 1; i >= length - 64; --i) top = (top << 1) | (five.Bit(i) ? 1 : 0);
  const std::int32_t cut = length - 64;  // the bits below the top 64
  const bool half = five.Bit(cut - 1);
  const bool sticky = five.AnyBitBelow(cut - 1);
  const bool up = half && (sticky || (top & 1) != 0);
  if (up && ++top == 0) {
    top = std::uint64_t{1} << 63;
    ++length;
  }
  return {{false, static_cast<std::uint16_t>(16383 + m + length - 1), top}, !half && !sticky};
}

void ExpectNearest(extended::Extended entry, std::int32_t m, const PowerOfFive& five) {
  const Nearest nearest = NearestTo(m, five);
  const ExtendedParts parts = extended::PartsOf(entry);
  EXPECT_FALSE(parts.negative) << "10^" << m;
  EXPECT_EQ(parts.exponent, nearest.parts.exponent) << "10^" << m;
  EXPECT_EQ(parts.significand, nearest.parts.significand) << "10^" << m;
  // The exact entries are those up to 10^27.
  EXPECT_EQ(nearest.exact, m <= 27) << "10^" << m;
}

TEST(TenPowers, EveryEntryIsTheNearestExtendedReal) {
  PowerOfFive five;
  int checked = 0;
  for (std::int32_t m = 0; m <= 4608; ++m, five.MultiplyByFive()) {
    const extended::Extended* entry = nullptr;
    if (m < 32) entry = &extended::TenPowersLow[m];
    if (m % 32 == 0 && m > 0 && m < 512) entry = &extended::TenPowersMid[m / 32 - 1];
    if (m % 512 == 0 && m > 0) entry = &extended::TenPowersHigh[m / 512 - 1];
    if (entry == nullptr) continue;
    ExpectNearest(*entry, m, five);
    ++checked;
  }
  EXPECT_EQ(checked, 32 + 15 + 9);
}

// Three entries spelled out, so that the check above cannot pass on a wrong
// model of rounding.
TEST(TenPowers, SpelledOut) {
  // 10^27 = 5^27 × 2^27, and 5^27 = 7450580596923828125 fits in 63 bits.
  const ExtendedParts e27 = extended::PartsOf(extended::TenPowersLow[27]);
  EXPECT_EQ(e27.exponent, 16383 + 89);
  EXPECT_EQ(e27.significand, 7450580596923828125ull << 1);
  // 5^28 = 37252902984619140625 has 66 bits: the top 64 are
  // 9313225746154785156 and the two dropped bits are 01, less than a half.
  const ExtendedParts e28 = extended::PartsOf(extended::TenPowersLow[28]);
  EXPECT_EQ(e28.exponent, 16383 + 93);
  EXPECT_EQ(e28.significand, 9313225746154785156ull);
  // 10^4608 lies between 2^15307 and 2^15308.
  EXPECT_EQ(extended::PartsOf(extended::TenPowersHigh[8]).exponent, 16383 + 15307);
}

}  // namespace
