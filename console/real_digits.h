// The decimal digits of an extended real, in three steps:
// ScaleByPowerOfTen multiplies or divides by a power of ten from the
// constant tables, DecimalScale brings a magnitude to [1, 16) and counts the
// powers of ten it took, and RealDigits makes the rounded digit string of
// such a scaled value. Every step is extended arithmetic, each product and
// quotient rounded on its own, to nearest with ties to even.
#pragma once

#include <cstdint>

#include "extended/extended.h"
#include "extended/ten_powers.h"

namespace console {

using extended::Extended;

// a × 10^n for n > 0, a / 10^-n for n < 0, a itself for n = 0. The power is
// built from at most three table entries, and a is multiplied or divided by
// each in turn: the low entry (also when it is 1), the middle one, the high
// one. For |n| of 5120 or more the result is positive infinity for n > 0
// and zero for n < 0, whatever a is, with no arithmetic done.
Extended ScaleByPowerOfTen(Extended a, std::int32_t n);

// a = scaled × 10^exponent, up to the rounding of the scaling.
struct ScaledReal {
  Extended scaled;
  std::int32_t exponent;
};

// For a finite a, not negative: 1 <= scaled < 16 with the exponent from
// -4951 to 4932, or scaled = 0 and exponent 0 for a zero. From the binary
// exponent e of a, each pass divides by 10^k with k = floor(e × 19728 /
// 65536), an estimate of e × log10(2) a little below it, until k is 0.
ScaledReal DecimalScale(Extended a);

inline constexpr std::int32_t kDigitCapacity = 256;

// The digit string D: D[0] the tens digit ("0" or "1"), D[1] the units,
// D[2] to D[18] the first 17 decimals, then zeros as far as asked for.
struct DigitString {
  char digits[kDigitCapacity];
};

// The image of s (0 <= s < 16): s × 10^17 rounded to extended and then to
// an integer, ties to even. It holds the units digit and 17 decimals.
inline std::uint64_t DigitImage(Extended s) {
  return extended::RoundToInteger(extended::Multiply(s, extended::TenPowersLow[17]));
}

// The digit string of an image (below 1.6 × 10^18), rounded at D[count],
// 1 <= count <= 255: the image written as 19 digits, then for count >= 18
// the zeros D[19] to D[count], with nothing rounded. Otherwise D[0] to
// D[count], read as one number, grows by one when D[count + 1] is "5" or
// more (only that digit decides), and the digits after D[count] are
// meaningless.
DigitString ImageDigits(std::uint64_t image, std::int32_t count);

// The digits of s (0 <= s < 16) rounded at D[count]. The image stays an
// integer on its way, so that no extended value passes through memory.
inline DigitString RealDigits(Extended s, std::int32_t count) { return ImageDigits(DigitImage(s), count); }

}  // namespace console
