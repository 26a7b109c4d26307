#include "console/real_digits.h"

#include <cstring>

#include "console/decimal_digits.h"
#include "extended/ten_powers.h"

namespace console {

using extended::Divide;
using extended::Multiply;
using extended::TenPowersHigh;
using extended::TenPowersLow;
using extended::TenPowersMid;

namespace {

// From this power of ten on the tables are not used.
constexpr std::uint32_t kPowerLimit = 5120;

// 19728 / 65536 = 0.301025390625, a little below log10(2) = 0.30103, so that
// a pass never scales past the target range.
constexpr std::int32_t kLog10Of2Times65536 = 19728;

constexpr std::int32_t kImageDigits = 19;
constexpr std::int32_t kLeadingDigits = 11;

Extended ApplyPower(Extended a, Extended power, bool multiply) {
  return multiply ? Multiply(a, power) : Divide(a, power);
}

// Adds one at D[count]. The image is at most 1.6 × 10^18, so a "1" in D[0]
// is followed by a digit of at most "6", and the carry stops at D[0] at the
// latest, turning its "0" into "1".
void IncrementAt(DigitString& d, std::int32_t count) {
  std::int32_t i = count;
  // D[i + 1] to D[count] are the nines that passed the carry on, now zeros.
  while (d.digits[i] == '9') {
    d.digits[i] = '0';
    --i;
  }
  ++d.digits[i];
}

}  // namespace

Extended ScaleByPowerOfTen(Extended a, std::int32_t n) {
  if (n == 0) return a;
  const bool multiply = n > 0;
  const std::uint32_t m = multiply ? static_cast<std::uint32_t>(n) : 0u - static_cast<std::uint32_t>(n);
  if (m >= kPowerLimit) return multiply ? extended::PositiveInfinity() : extended::ExtendedFromInteger(0);
  a = ApplyPower(a, TenPowersLow[m % 32], multiply);
  const std::uint32_t mid = m / 32 % 16;
  if (mid != 0) a = ApplyPower(a, TenPowersMid[mid - 1], multiply);
  const std::uint32_t high = m / 512;
  if (high != 0) a = ApplyPower(a, TenPowersHigh[high - 1], multiply);
  return a;
}

ScaledReal DecimalScale(Extended a) {
  ScaledReal result = {a, 0};
  // result.scaled × 10^result.exponent is a, up to the rounding of the
  // passes so far; each pass brings the binary exponent nearer to 0..3.
  for (;;) {
    const extended::ExtendedParts parts = extended::PartsOf(result.scaled);
    if (extended::ClassOf(parts) == extended::ExtendedClass::Zero) return result;
    const std::int32_t e = static_cast<std::int32_t>(parts.exponent) - extended::kExponentBias;
    // An arithmetic shift: the floor also for a negative product.
    const std::int32_t k = (e * kLog10Of2Times65536) >> 16;
    if (k == 0) return result;
    result.scaled = ScaleByPowerOfTen(result.scaled, -k);
    result.exponent += k;
  }
}

DigitString ImageDigits(std::uint64_t image, std::int32_t count) {
  DigitString d;
  // The rounding reads no further than D[count + 1].
  if (count + 1 < kLeadingDigits) {
    FormLeadingDigits(d.digits, image);
  } else {
    FormNineteenDigits(d.digits, image);
  }
  if (count >= kImageDigits - 1) {
    std::memset(d.digits + kImageDigits, '0', static_cast<std::size_t>(count - (kImageDigits - 1)));
  } else if (d.digits[count + 1] >= '5') {
    IncrementAt(d, count);
  }
  return d;
}

}  // namespace console
