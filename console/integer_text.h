// Integers as text: the decimal text written by the output side, and the
// token syntax accepted by the input side.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "extended/int128.h"

namespace console {

// The widest integer the program writes.
using extended::Int128;

// The decimal text of an integer: a minus sign for a negative value, then
// the digits without leading zeros ("0" for zero). At most 40 bytes.
class IntegerText {
 public:
  std::string_view view() const { return {digits_ + start_, sizeof digits_ - start_}; }

 private:
  friend IntegerText IntegerToText(Int128 value);
  char digits_[40];
  std::uint8_t start_;
};

IntegerText IntegerToText(Int128 value);

// The longest token ReadInteger collects.
inline constexpr std::size_t kMaxTokenLength = 32;

// The integer syntax of a token of 1 to kMaxTokenLength bytes:
//   [+|-] ( decimal digits | ($|x|X|0x|0X) hexadecimal digits )
// A decimal token is valid when its value fits in a signed 32-bit integer,
// leading zeros allowed. A hexadecimal token has at most 8 significant digits
// and is read as a 32-bit two's-complement value ($FFFFFFFF is -1), negated
// modulo 2^32 under a minus sign. Any other byte anywhere makes the whole
// token invalid: a number is never taken from the front of a longer token.
std::optional<std::int32_t> ParseInteger(std::string_view token);

}  // namespace console
