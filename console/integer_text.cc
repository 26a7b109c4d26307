#include "console/integer_text.h"

#include "console/decimal_digits.h"

namespace console {

IntegerText IntegerToText(Int128 value) {
  IntegerText text;
  // The magnitude as an unsigned number, so that the most negative value
  // has one too.
  using extended::UInt128;
  UInt128 magnitude = value < 0 ? UInt128{0} - static_cast<UInt128>(value) : static_cast<UInt128>(value);
  char* start = text.digits_ + sizeof text.digits_;
  // Only the widest products pass 2^64; their low 19 digits come first,
  // and what remains is below 2^64 since the magnitude is at most 2^127.
  constexpr std::uint64_t kTenTo19 = 10000000000000000000u;
  if (magnitude > UINT64_MAX) {
    start -= 19;
    FormNineteenDigits(start, static_cast<std::uint64_t>(magnitude % kTenTo19));
    magnitude /= kTenTo19;
  }
  start = FormDigits(start, static_cast<std::uint64_t>(magnitude));
  if (value < 0) *--start = '-';
  text.start_ = static_cast<std::uint8_t>(start - text.digits_);
  return text;
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::optional<std::uint32_t> ParseDecimal(std::string_view digits) {
  std::uint32_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || magnitude > 214748364u) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return magnitude;
}

std::optional<std::uint32_t> ParseHexadecimal(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0 || value > 0x0FFFFFFFu) return std::nullopt;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view token) {
  const bool negative = !token.empty() && token.front() == '-';
  if (!token.empty() && (token.front() == '-' || token.front() == '+')) token.remove_prefix(1);
  bool hexadecimal = false;
  if (!token.empty() && (token.front() == '$' || token.front() == 'x' || token.front() == 'X')) {
    hexadecimal = true;
    token.remove_prefix(1);
  } else if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    hexadecimal = true;
    token.remove_prefix(2);
  }
  if (token.empty()) return std::nullopt;
  if (hexadecimal) {
    const std::optional<std::uint32_t> value = ParseHexadecimal(token);
    if (!value) return std::nullopt;
    // Two's complement both ways: the bits are the value, a sign negates
    // them modulo 2^32, so -$80000000 stays the most negative value.
    return static_cast<std::int32_t>(negative ? 0u - *value : *value);
  }
  const std::optional<std::uint32_t> magnitude = ParseDecimal(token);
  if (!magnitude || *magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
  return static_cast<std::int32_t>(negative ? 0u - *magnitude : *magnitude);
}

}  // namespace console
