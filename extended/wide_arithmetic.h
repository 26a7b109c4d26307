// The two steps of the software model that need more than one 64 × 64-bit
// product: the quotient of a 128-bit number by a 64-bit one, and the square
// root of a 128-bit number, each exact, with its remainder.
#pragma once

#include <array>
#include <cstdint>

#include "extended/int128.h"

namespace extended::model {

__extension__ typedef unsigned __int128 UInt128;

struct WideQuotient {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// (high × 2^64 + low) / divisor, for a divisor with its top bit set and
// high < divisor, so that the quotient has 64 bits. Long division in base
// 2^32 with the machine's 64-bit division: each quotient digit is estimated
// from the divisor's upper half and corrected at most twice by its lower
// half.
inline WideQuotient DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  constexpr std::uint64_t kBase = std::uint64_t{1} << 32;
  const std::uint64_t d1 = divisor >> 32;
  const std::uint64_t d0 = divisor & (kBase - 1);
  const std::uint64_t n1 = low >> 32;
  const std::uint64_t n0 = low & (kBase - 1);
  // One digit of the quotient of `top` × 2^32 + `next` (below divisor ×
  // 2^32), and that number less the digit times the divisor.
  const auto digit = [&](std::uint64_t top, std::uint64_t next, std::uint64_t& rest) {
    std::uint64_t q = top / d1;
    std::uint64_t r = top - q * d1;
    // q is at most 2 above the digit; r stays below 2^32 while it is tested.
    while (q >= kBase || q * d0 > ((r << 32) | next)) {
      --q;
      r += d1;
      if (r >= kBase) break;
    }
    rest = (top << 32) + next - q * divisor;
    return q;
  };
  std::uint64_t middle;
  const std::uint64_t q1 = digit(high, n1, middle);
  std::uint64_t remainder;
  const std::uint64_t q0 = digit(middle, n0, remainder);
  return {(q1 << 32) | q0, remainder};
}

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

// 1 / sqrt(t) × 2^15 for t = (i + 1/2) / 256 in the middle of each of the
// intervals [i / 256, (i + 1) / 256) from 1/4 to 1, i = 64 to 255: within
// 2^-8 of 1 / sqrt(t) over the interval.
constexpr std::array<std::uint16_t, 192> kInverseRoots = [] {
  std::array<std::uint16_t, 192> table{};
  for (std::uint64_t i = 64; i < 256; ++i) {
    // 2^15 × 16 / sqrt(i + 1/2) = sqrt(2^39 / (2i + 1))
    table[i - 64] = static_cast<std::uint16_t>(IntegerRoot((std::uint64_t{1} << 39) / (2 * i + 1)));
  }
  return table;
}();

}  // namespace detail

struct WideRoot {
  std::uint64_t root;
  UInt128 remainder;  // at most 2 × root
};

// floor(sqrt(high × 2^64 + low)) and the remainder, for high >= 2^62, so
// that the root has 64 bits. Newton's iteration for y = 1 / sqrt(t), t =
// high / 2^64, from the table, y' = y + y (1 − t y²) / 2, gains twice the
// bits each time: 8, 16, 32, then about 58. The root is then t y × 2^64,
// improved once by the remainder (r / 2 sqrt(n), with y standing for the
// reciprocal), and set exact by the remainder: the estimate is within 1.
inline WideRoot SquareRootWide(std::uint64_t high, std::uint64_t low) {
  const UInt128 n = (UInt128{high} << 64) | low;
  // y × 2^62, below or at 2^63 + a few units.
  std::uint64_t y = std::uint64_t{detail::kInverseRoots[(high >> 56) - 64]} << 47;
  for (int i = 0; i < 3; ++i) {
    const auto y_squared = static_cast<std::uint64_t>((UInt128{y} * y) >> 64);           // y² × 2^60
    const auto product = static_cast<std::uint64_t>((UInt128{y_squared} * high) >> 64);  // t y² × 2^60
    const auto error = static_cast<std::int64_t>((std::uint64_t{1} << 60) - product);    // (1 − t y²) × 2^60
    y += static_cast<std::uint64_t>((static_cast<Int128>(y) * error) >> 61);
  }
  // t y × 2^64, which a y a unit too large may take to 2^64 itself.
  const UInt128 product = (UInt128{y} * high) >> 62;
  const std::uint64_t estimate = product > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(product);
  // The remainder of the estimate is within about 2^72 of 0; its top 64
  // bits suffice for the correction, about 2^8 at most.
  const auto rest = static_cast<Int128>(n - UInt128{estimate} * estimate);
  const Int128 correction = (Int128{static_cast<std::int64_t>(rest >> 16)} * Int128{y}) >> 111;
  // The root is below 2^64, so that a smaller estimate can only be nearer.
  const Int128 corrected = estimate + correction;
  std::uint64_t root = corrected > Int128{UINT64_MAX} ? UINT64_MAX : static_cast<std::uint64_t>(corrected);
  Int128 remainder = static_cast<Int128>(n - UInt128{root} * root);
  // 0 <= remainder <= 2 root when the root is the floor.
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

}  // namespace extended::model
