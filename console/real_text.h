// Extended reals as decimal text, and their writing in a field.
//
// The fixed form, for decimals d from 0 to 216 (a larger d acts as 216):
// an optional "-", the integer digits (at least one), then "." and d
// decimals when d > 0. The magnitude is first reduced to a digit string: to
// 17 decimals when it is below 10, else to the 18 or 19 significant digits
// of its value scaled below 16, beyond which every position reads "0". That
// string is rounded half up at the d-th decimal, so the signed value goes
// half away from zero, and a value stored a hair below a half whose
// 17-decimal image is the half goes up (0.015 gives 0.02). The sign is the
// sign bit: a negative zero, or a negative value that rounds to zero, keeps
// its "-". The decimal point is always ".". The longest text is a sign, 37
// integer digits, the point and 216 decimals: 255 characters.
//
// The exponent form, for d < 0 or a magnitude of 2^120 or more:
//   [-]D.DDDDDDDDDDDDDDDDDE(+|-)XXXX
// 18 significant digits, rounded as in the fixed form, and the decimal
// exponent as a sign and four digits; at most 26 characters. A zero reads
// 0.00000000000000000E+0000.
//
// Whatever d is, a NaN of either sign reads "Nan" and the infinities "+Inf"
// and "-Inf". No value raises a floating-point fault: the class of x is read
// from its bits before any arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/console_text.h"
#include "extended/extended.h"

namespace console {

using extended::Extended;

inline constexpr std::size_t kMaxRealText = 255;

struct RealText {
  char bytes[kMaxRealText];
  std::size_t length = 0;

  std::string_view view() const { return {bytes, length}; }
};

// The text of `x` with `decimals` decimals, without leading spaces. The
// width is the field of WriteReal and shapes neither form.
RealText RealToText(Extended x, std::int32_t width, std::int32_t decimals);

// Writes RealToText(x, width, decimals) right-aligned in a field of `width`
// characters with WriteText; stream failures are left in IoStatus.
void WriteReal(ConsoleText& stream, Extended x, std::int32_t width, std::int32_t decimals);

}  // namespace console
