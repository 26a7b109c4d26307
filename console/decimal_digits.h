// Decimal digits of unsigned integers, made two at a time from the table of
// the hundred pairs "00" to "99", so that each pair costs one division by
// 100 by way of a multiplication.
#pragma once

#include <cstdint>
#include <cstring>

namespace console {

inline constexpr char kDigitPairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The digits of `value` without leading zeros ("0" for 0), in the bytes
// just before `end`; returns where they start.
inline char* FormDigits(char* end, std::uint64_t value) {
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * value, 2);
  } else {
    *--end = static_cast<char>('0' + value);
  }
  return end;
}

// The four digits of `value` (below 10^4) at out[0] to out[3].
inline void FormFourDigits(char* out, std::uint32_t value) {
  std::memcpy(out, kDigitPairs + 2 * (value / 100), 2);
  std::memcpy(out + 2, kDigitPairs + 2 * (value % 100), 2);
}

// The first 11 of the 19 digits of `value` (below 10^19), leading zeros
// included, at out[0] to out[10]. The number is cut into pieces of at most
// four digits first, so that the pieces are made side by side rather than
// one after another.
inline void FormLeadingDigits(char* out, std::uint64_t value) {
  const auto top = static_cast<std::uint32_t>(value / 10000000000000000u);
  const auto middle = static_cast<std::uint32_t>(value / 100000000 % 100000000);
  out[0] = static_cast<char>('0' + top / 100);
  std::memcpy(out + 1, kDigitPairs + 2 * (top % 100), 2);
  FormFourDigits(out + 3, middle / 10000);
  FormFourDigits(out + 7, middle % 10000);
}

// All 19 digits of `value` (below 10^19), leading zeros included, at out[0]
// to out[18].
inline void FormNineteenDigits(char* out, std::uint64_t value) {
  FormLeadingDigits(out, value);
  const auto low = static_cast<std::uint32_t>(value % 100000000);
  FormFourDigits(out + 11, low / 10000);
  FormFourDigits(out + 15, low % 10000);
}

}  // namespace console
