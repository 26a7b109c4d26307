#include "extended/wide_arithmetic.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/unit/model_suite.h"

namespace {

using extended::UInt128;

UInt128 Wide(std::uint64_t high, std::uint64_t low) { return (UInt128{high} << 64) | low; }

void ExpectQuotient(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  const extended::model::WideQuotient q = extended::model::DivideWide(high, low, divisor);
  // The quotient q and remainder r of n are the ones with n = q d + r and
  // r < d.
  ASSERT_LT(q.remainder, divisor) << std::hex << high << " " << low << " " << divisor;
  ASSERT_TRUE(UInt128{q.quotient} * divisor + q.remainder == Wide(high, low))
      << std::hex << high << " " << low << " " << divisor << ": " << q.quotient << " " << q.remainder;
}

// The root r of n is the one with r² <= n < (r + 1)², and its remainder is
// n − r².
void ExpectRoot(std::uint64_t high, std::uint64_t low) {
  const extended::model::WideRoot root = extended::model::SquareRootWide(high, low);
  const UInt128 n = Wide(high, low);
  const UInt128 square = UInt128{root.root} * root.root;
  ASSERT_TRUE(square <= n) << std::hex << high << " " << low << ": " << root.root;
  ASSERT_TRUE(root.remainder == n - square) << std::hex << high << " " << low << ": " << root.root;
  // (r + 1)² > n, that is n − r² <= 2r.
  ASSERT_TRUE(root.remainder <= 2 * UInt128{root.root}) << std::hex << high << " " << low << ": " << root.root;
}

TEST(MODEL_SUITE(WideArithmetic), QuotientAtTheLimits) {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  const std::uint64_t divisors[] = {kTop, kTop + 1, UINT64_MAX, UINT64_MAX - 1, 0xFFFFFFFF00000000, 0x80000000FFFFFFFF};
  for (const std::uint64_t d : divisors) {
    for (const std::uint64_t high : {std::uint64_t{0}, std::uint64_t{1}, d >> 1, d - 1}) {
      for (const std::uint64_t low : {std::uint64_t{0}, UINT64_MAX, kTop, std::uint64_t{0xFFFFFFFF}}) {
        ExpectQuotient(high, low, d);
      }
    }
  }
}

TEST(MODEL_SUITE(WideArithmetic), RootAtTheLimits) {
  const UInt128 edges[] = {
      UInt128{1} << 126,  // the smallest n, a square
      (UInt128{1} << 126) + 1,
      UInt128{0} - 1,                                    // the largest n
      Wide(0xFFFFFFFFFFFFFFFE, 1),                       // (2^64 − 1)², the largest square
      Wide(0xFFFFFFFFFFFFFFFE, 0),                       // just below it
      UInt128{0xB504F333F9DE6484} * 0xB504F333F9DE6484,  // near 2^127
      Wide(0x8000000000000000, 0),
      Wide(0x7FFFFFFFFFFFFFFF, UINT64_MAX),
  };
  for (const UInt128 n : edges) {
    for (const int delta : {-1, 0, 1}) {
      const UInt128 m = n + static_cast<UInt128>(delta);
      if ((m >> 126) == 0) continue;
      ExpectRoot(static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m));
    }
  }
  // r², r² + r and r² + 2r around every kind of root: the remainders at
  // which the rounding of a root turns.
  std::mt19937_64 random(12);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t r = random() | (std::uint64_t{1} << 63);
    for (const UInt128 extra : {UInt128{0}, UInt128{r}, UInt128{r} + 1, 2 * UInt128{r}}) {
      const UInt128 m = UInt128{r} * r + extra;
      ExpectRoot(static_cast<std::uint64_t>(m >> 64), static_cast<std::uint64_t>(m));
    }
  }
}

TEST(MODEL_SUITE(WideArithmetic), RandomOperands) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 1000000; ++i) {
    // Divisors and radicands of every length of run of ones and zeros.
    const int shift = static_cast<int>(random() % 64);
    const std::uint64_t d = (random() >> shift) | (std::uint64_t{1} << 63);
    ExpectQuotient(random() % d, random() >> (random() % 64), d);
    ExpectRoot((random() >> shift) | (std::uint64_t{1} << 62), random());
  }
}

}  // namespace
