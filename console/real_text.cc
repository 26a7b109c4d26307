#include "console/real_text.h"

#include <algorithm>
#include <cstring>

#include "console/output.h"
#include "console/real_digits.h"
#include "extended/ten_powers.h"

namespace console {

using extended::ExtendedClass;
using extended::Less;

namespace {

constexpr std::int32_t kMaxDecimals = 216;
// The largest decimal exponent of the fixed form; 36 is reached at 2^120.
constexpr std::int32_t kMaxFixedExponent = 35;
constexpr Extended kTen = extended::TenPowersLow[1];
// The significant digits of the exponent form.
constexpr std::int32_t kExponentFormDigits = 18;

void Append(RealText& text, char c) { text.bytes[text.length++] = c; }

void Append(RealText& text, const char* bytes, std::int32_t count) {
  std::memcpy(text.bytes + text.length, bytes, static_cast<std::size_t>(count));
  text.length += static_cast<std::size_t>(count);
}

RealText Literal(std::string_view literal) {
  RealText text;
  Append(text, literal.data(), static_cast<std::int32_t>(literal.size()));
  return text;
}

// A "0" in D[0] is not shown; a "1" there is the first integer digit.
std::int32_t FirstShownDigit(const DigitString& d) { return d.digits[0] == '1' ? 0 : 1; }

// The fixed form of s × 10^exponent, from the image of s. Only integers
// cross the call: an extended argument would wait on its way through memory.
RealText FixedForm(bool negative, std::uint64_t image, std::int32_t exponent, std::int32_t decimals) {
  const std::int32_t count = exponent + 1 + decimals;
  const DigitString d = ImageDigits(image, count);
  RealText text;
  if (negative) Append(text, '-');
  // D[first] to D[point] are the integer digits, D[point + 1] to D[count]
  // the decimals.
  const std::int32_t first = FirstShownDigit(d);
  const std::int32_t point = count - decimals;
  Append(text, d.digits + first, point + 1 - first);
  if (decimals > 0) {
    Append(text, '.');
    Append(text, d.digits + point + 1, decimals);
  }
  return text;
}

RealText ExponentForm(bool negative, ScaledReal value) {
  // Below 10 the 18 digits are the units and all 17 decimals of the image;
  // from 10 on the tens digit leads and the string is rounded one earlier.
  const std::int32_t count = Less(value.scaled, kTen) ? kExponentFormDigits : kExponentFormDigits - 1;
  const DigitString d = RealDigits(value.scaled, count);
  const std::int32_t first = FirstShownDigit(d);
  RealText text;
  if (negative) Append(text, '-');
  Append(text, d.digits[first]);
  Append(text, '.');
  // D[first + 1] to D[i - 1] follow the point.
  for (std::int32_t i = first + 1; i < first + kExponentFormDigits; ++i) Append(text, d.digits[i]);
  // A leading "1" in D[0] stands one decade above the units digit.
  const std::int32_t exponent = value.exponent + 1 - first;
  Append(text, 'E');
  Append(text, exponent < 0 ? '-' : '+');
  const std::int32_t magnitude = exponent < 0 ? -exponent : exponent;
  // The places above `unit` are written; the magnitude is below 10^4.
  for (std::int32_t unit = 1000; unit > 0; unit /= 10) {
    Append(text, static_cast<char>('0' + magnitude / unit % 10));
  }
  return text;
}

}  // namespace

RealText RealToText(Extended x, std::int32_t, std::int32_t decimals) {
  const Extended magnitude = extended::Magnitude(x);
  const extended::ExtendedParts parts = extended::PartsOf(x);
  const ExtendedClass kind = extended::ClassOf(parts);
  if (kind == ExtendedClass::NaN) return Literal("Nan");
  if (kind == ExtendedClass::Infinity) return Literal(parts.negative ? "-Inf" : "+Inf");
  if (decimals < 0) return ExponentForm(parts.negative, DecimalScale(magnitude));
  decimals = std::min(decimals, kMaxDecimals);
  if (Less(magnitude, kTen)) return FixedForm(parts.negative, DigitImage(magnitude), 0, decimals);
  const ScaledReal value = DecimalScale(magnitude);
  if (value.exponent > kMaxFixedExponent) return ExponentForm(parts.negative, value);
  return FixedForm(parts.negative, DigitImage(value.scaled), value.exponent, decimals);
}

void WriteReal(ConsoleText& stream, Extended x, std::int32_t width, std::int32_t decimals) {
  WriteText(stream, RealToText(x, width, decimals).view(), width);
}

}  // namespace console
