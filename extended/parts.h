// The fields of the 80-bit extended format and the classes of its values,
// the same for every form of the extended real.
#pragma once

#include <cstdint>

namespace extended {

// The three fields of the 80-bit format. A finite value is
// significand × 2^(exponent − 16446), with the field 0 read as 1.
struct ExtendedParts {
  bool negative;
  std::uint16_t exponent;     // biased by 16383; 0 to 32767
  std::uint64_t significand;  // the top bit is the explicit integer bit

  friend bool operator==(const ExtendedParts&, const ExtendedParts&) = default;
};

inline constexpr std::uint16_t kExponentBias = 16383;
inline constexpr std::uint16_t kExponentAllOnes = 32767;
inline constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;

enum class ExtendedClass : std::uint8_t {
  Zero,      // either sign
  Finite,    // not zero: a normal or subnormal value
  Infinity,  // the all-ones field with the integer bit alone
  NaN,       // the all-ones field with any other significand
};

// An encoding that arithmetic never produces, a field between the extremes
// with the integer bit clear, counts as a NaN: the hardware rejects it as an
// operand just as it rejects a signalling NaN.
constexpr ExtendedClass ClassOf(ExtendedParts parts) {
  if (parts.exponent == kExponentAllOnes) {
    return parts.significand == kIntegerBit ? ExtendedClass::Infinity : ExtendedClass::NaN;
  }
  if (parts.exponent == 0) return parts.significand == 0 ? ExtendedClass::Zero : ExtendedClass::Finite;
  return (parts.significand & kIntegerBit) != 0 ? ExtendedClass::Finite : ExtendedClass::NaN;
}

}  // namespace extended
