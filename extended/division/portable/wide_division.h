// The model's wide division on any other machine: long division in 64-bit
// words, two quotient digits of 32 bits each, as Knuth's algorithm D does
// it. It needs no 128-bit type, so it is the same on a 32-bit machine.
#pragma once

#include <bit>
#include <cstdint>

#include "extended/wide_quotient.h"

namespace extended::model {
inline namespace VEKTOR_MODEL_BUILD {

namespace detail {

struct QuotientDigit {
  std::uint64_t digit;
  std::uint64_t rest;
};

// (rest × 2^32 + next) / divisor, for a divisor with its top bit set, a
// rest below it and a next below 2^32: a digit below 2^32 and the new rest.
// The estimate from the divisor's top 32 bits is at most two above the
// digit, and the test with its low 32 bits sets it exact.
constexpr QuotientDigit DivideDigit(std::uint64_t rest, std::uint64_t next, std::uint64_t divisor) {
  const std::uint64_t top = divisor >> 32;
  const std::uint64_t bottom = divisor & 0xFFFFFFFF;
  std::uint64_t digit = rest / top;
  std::uint64_t top_rest = rest - digit * top;
  while ((digit >> 32) != 0 || digit * bottom > ((top_rest << 32) | next)) {
    --digit;
    top_rest += top;
    if ((top_rest >> 32) != 0) break;
  }
  // The new rest is below the divisor, so it is exact modulo 2^64.
  return {digit, (rest << 32) + next - digit * divisor};
}

}  // namespace detail

// (high × 2^64 + low) / divisor, for high < divisor, so that the quotient
// has 64 bits.
constexpr WideQuotient DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor) {
  // Shifted up until the divisor's top bit is set; the quotient stays, and
  // the remainder comes back shifted down.
  const int shift = std::countl_zero(divisor);
  const std::uint64_t d = divisor << shift;
  const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
  const std::uint64_t bottom = low << shift;
  const detail::QuotientDigit upper = detail::DivideDigit(top, bottom >> 32, d);
  const detail::QuotientDigit lower = detail::DivideDigit(upper.rest, bottom & 0xFFFFFFFF, d);
  return {(upper.digit << 32) | lower.digit, lower.rest >> shift};
}

}  // namespace VEKTOR_MODEL_BUILD
}  // namespace extended::model
