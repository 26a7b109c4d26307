// Arbitrary 80-bit patterns, field widths and decimals for RealToText. The
// text must never exceed 255 characters and must have one of its forms; for
// finite values below 2^120 with 0 to 15 decimals it must read back within
// half a unit of its last decimal, plus what the 18-digit image may lose.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/real_text.h"

namespace {

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// [-]digits[.digits], with exactly `decimals` digits after the point.
bool IsFixedForm(std::string_view text, std::int32_t decimals) {
  if (text.starts_with("-")) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  if (decimals == 0) return point == std::string_view::npos && AllDigits(text);
  return point != std::string_view::npos && AllDigits(text.substr(0, point)) && AllDigits(text.substr(point + 1)) &&
         text.size() - point - 1 == static_cast<std::size_t>(decimals);
}

// [-]D.DDDDDDDDDDDDDDDDDE(+|-)XXXX
bool IsExponentForm(std::string_view text) {
  if (text.starts_with("-")) text.remove_prefix(1);
  return text.size() == 25 && AllDigits(text.substr(0, 1)) && text[1] == '.' && AllDigits(text.substr(2, 17)) &&
         text[19] == 'E' && (text[20] == '+' || text[20] == '-') && AllDigits(text.substr(21, 4));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 18) return 0;
  long double x = 0;
  std::memcpy(&x, data, 10);
  std::int32_t width = 0;
  std::int32_t decimals = 0;
  std::memcpy(&width, data + 10, 4);
  std::memcpy(&decimals, data + 14, 4);
  if (data[10] & 1) decimals %= 300;  // mostly values of a sensible size

  const std::string text(console::RealToText(x, width, decimals).view());
  if (text.size() > 255) std::abort();
  if (text == "Nan" || text == "+Inf" || text == "-Inf") {
    if (std::isfinite(x)) std::abort();
    return 0;
  }
  if (!std::isfinite(x)) std::abort();
  const bool exponent_form = decimals < 0 || std::fabs(x) >= 0x1p120L;
  if (exponent_form) {
    if (!IsExponentForm(text)) std::abort();
    return 0;
  }
  if (!IsFixedForm(text, decimals < 216 ? decimals : 216)) std::abort();
  if (decimals <= 15) {
    const long double back = std::strtold(text.c_str(), nullptr);
    const long double allowance = 0.5L * std::pow(10.0L, -decimals) + std::fabs(x) * 1e-17L + 1e-17L;
    if (std::fabs(back - x) > allowance) std::abort();
  }
  return 0;
}
