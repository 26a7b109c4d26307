// The two steps of the software model that need more than one 64 × 64-bit
// product: the quotient of a 128-bit number by a 64-bit one, and the square
// root of a 128-bit number, each exact, with its remainder. The quotient
// comes from extended/division/, in the machine's form.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

#include "extended/int128.h"
// DivideWide, (high × 2^64 + low) / divisor with its remainder for high <
// divisor, in the form CMake chose for the machine.
#include "wide_division.h"

namespace extended::model {
inline namespace VEKTOR_MODEL_BUILD {

namespace detail {

// floor(sqrt(n)), by bisection: only for the table below, made at compile
// time.
constexpr std::uint64_t IntegerRoot(std::uint64_t n) {
  std::uint64_t low = 0;
  std::uint64_t high = std::uint64_t{1} << 32;
  // low² <= n < high²
  while (high - low > 1) {
    const std::uint64_t middle = (low + high) / 2;
    if (middle * middle <= n) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

// 1 / sqrt(t) × 2^30 at t = i / 512, i = 128 to 512: the ends of 384
// intervals that cover t from 1/4 to 1, 2^31 down to 2^30.
constexpr std::array<std::uint32_t, 385> kInverseRoots = [] {
  std::array<std::uint32_t, 385> table{};
  for (std::uint64_t i = 128; i <= 512; ++i) {
    // 2^30 × sqrt(512 / i) = sqrt(2^69 / i), where 2^69 = 2^63 × 64
    constexpr std::uint64_t kTwoTo63 = std::uint64_t{1} << 63;
    const std::uint64_t quotient = kTwoTo63 / i * 64 + kTwoTo63 % i * 64 / i;
    table[i - 128] = static_cast<std::uint32_t>(IntegerRoot(quotient));
  }
  return table;
}();

}  // namespace detail

struct WideRoot {
  std::uint64_t root;
  UInt128 remainder;  // at most 2 × root
};

// floor(sqrt(high × 2^64 + low)) and the remainder, for high >= 2^62, so
// that the root has 64 bits.
//
// The first estimate is the double-precision square root of high / 4, ×
// 2^33: 52 bits of the root, made by the hardware in the time of a few
// multiplications. Nothing rests on how the hardware rounds it: the
// remainder r of the estimate improves it once, by r / 2 sqrt(n), which
// needs only 17 bits of y = 2^64 / sqrt(n) and doubles the bits of the
// root, and the new remainder sets it exact. y comes from a table, as the
// chord of 1 / sqrt(t), t = high / 2^64, over the table's interval that
// holds t.
inline WideRoot SquareRootWide(std::uint64_t high, std::uint64_t low) {
  static_assert(std::numeric_limits<double>::is_iec559, "the estimate needs the 52 bits of a binary64 double");
  const UInt128 n = (UInt128{high} << 64) | low;
  // sqrt(high / 4), from 2^30 to 2^31, within 2^-20 of the root / 2^33: ×
  // 2^33, the estimate, within 2^13 of the root. Held below 2^31, where
  // high / 4 rounds up to 2^62, so that the estimate has 64 bits.
  const double quarter_root =
      std::min(std::sqrt(static_cast<double>(static_cast<std::int64_t>(high >> 2))), 0x1p31 - 0x1p-22);
  const auto estimate = static_cast<std::uint64_t>(quarter_root * 0x1p33);
  // y × 2^61, from the ends of the interval and the place of t in it: the
  // 32 bits of high below its top 9, each 2^-41 of t. Below 2^62, it is a
  // signed factor, as the remainder is.
  const std::size_t interval = (high >> 55) - 128;
  const std::uint64_t start = detail::kInverseRoots[interval];
  const std::uint64_t slope = (start - detail::kInverseRoots[interval + 1]) << 8;  // 2^29 × the drop per unit of t
  const auto y = static_cast<std::int64_t>(((start << 32) - ((slope * ((high >> 23) & 0xFFFFFFFF)) >> 8)) >> 1);
  // The remainder of the estimate is within about 2^78 of 0; its top bits
  // suffice for the correction r y / 2^127, within 2^14, which the high
  // half of one signed product gives.
  const auto rest = static_cast<Int128>(n - UInt128{estimate} * estimate);
  const std::int64_t correction =
      static_cast<std::int64_t>((Int128{static_cast<std::int64_t>(rest >> 16)} * y) >> 64) >> 46;
  // The root is below 2^64, so that a smaller estimate can only be nearer.
  const Int128 corrected = Int128{estimate} + correction;
  std::uint64_t root = corrected > Int128{UINT64_MAX} ? UINT64_MAX : static_cast<std::uint64_t>(corrected);
  auto remainder = static_cast<Int128>(n - UInt128{root} * root);
  // 0 <= remainder <= 2 root when the root is the floor, as it is but for
  // one radicand in a few thousand.
  while (remainder < 0) {
    --root;
    remainder += 2 * Int128{root} + 1;
  }
  while (remainder > 2 * Int128{root}) {
    remainder -= 2 * Int128{root} + 1;
    ++root;
  }
  return {root, static_cast<UInt128>(remainder)};
}

}  // namespace VEKTOR_MODEL_BUILD
}  // namespace extended::model
