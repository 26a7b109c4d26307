// 128-bit integers where the compiler has none, as on 32-bit machines: two
// 64-bit halves in two's complement, with the operators that the program
// uses, each giving what the compiler's own 128-bit type gives. Arithmetic
// is modulo 2^128 for both, as for an unsigned type; the program keeps its
// signed values in range, as it must with a built-in type.
#pragma once

#include <compare>
#include <concepts>
#include <cstdint>

namespace extended {
namespace halves {

// The bits of a 128-bit integer and the steps that are the same for both
// signs.
struct Bits {
  std::uint64_t high;
  std::uint64_t low;

  friend constexpr bool operator==(Bits, Bits) = default;
};

namespace detail {

template <std::integral T>
constexpr Bits Extend(T value) {
  const auto low = static_cast<std::uint64_t>(value);
  if constexpr (std::signed_integral<T>) {
    return {value < 0 ? UINT64_MAX : 0, low};
  } else {
    return {0, low};
  }
}

constexpr Bits Add(Bits a, Bits b) {
  const std::uint64_t low = a.low + b.low;
  return {a.high + b.high + (low < a.low ? 1 : 0), low};
}

constexpr Bits Subtract(Bits a, Bits b) { return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low}; }

// The whole product of two 64-bit numbers, from four products of their
// 32-bit halves.
constexpr Bits WideProduct(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a_low = a & 0xFFFFFFFF;
  const std::uint64_t a_high = a >> 32;
  const std::uint64_t b_low = b & 0xFFFFFFFF;
  const std::uint64_t b_high = b >> 32;
  const std::uint64_t low_low = a_low * b_low;
  const std::uint64_t low_high = a_low * b_high;
  const std::uint64_t high_low = a_high * b_low;
  // Bits 32 to 63 of the product, with what they carry: below 3 × 2^32.
  const std::uint64_t middle = (low_low >> 32) + (low_high & 0xFFFFFFFF) + (high_low & 0xFFFFFFFF);
  return {a_high * b_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32),
          (middle << 32) | (low_low & 0xFFFFFFFF)};
}

// The low 128 bits of the product, which are the same for both signs.
constexpr Bits Multiply(Bits a, Bits b) {
  Bits product = WideProduct(a.low, b.low);
  product.high += a.high * b.low + a.low * b.high;
  return product;
}

// For a shift from 0 to 127, as for a built-in type.
constexpr Bits ShiftLeft(Bits a, int shift) {
  if (shift == 0) return a;
  if (shift >= 64) return {a.low << (shift - 64), 0};
  return {(a.high << shift) | (a.low >> (64 - shift)), a.low << shift};
}

// `fill` is the bits shifted in at the top: zeros, or ones for a negative
// signed value.
constexpr Bits ShiftRight(Bits a, int shift, std::uint64_t fill) {
  if (shift == 0) return a;
  if (shift >= 64) return {fill, shift == 64 ? a.high : (a.high >> (shift - 64)) | (fill << (128 - shift))};
  return {(a.high >> shift) | (fill << (64 - shift)), (a.low >> shift) | (a.high << (64 - shift))};
}

constexpr std::strong_ordering CompareUnsigned(Bits a, Bits b) {
  if (a.high != b.high) return a.high <=> b.high;
  return a.low <=> b.low;
}

// The quotient of unsigned numbers, for a divisor that is not zero, and
// the remainder: long division, one bit at a time.
struct Division {
  Bits quotient;
  Bits remainder;
};

constexpr Division Divide(Bits dividend, Bits divisor) {
  Division d{{0, 0}, {0, 0}};
  for (int bit = 127; bit >= 0; --bit) {
    // The remainder is below the divisor; doubled, it may pass 2^128.
    const bool carry = (d.remainder.high >> 63) != 0;
    d.remainder = ShiftLeft(d.remainder, 1);
    d.remainder.low |= ShiftRight(dividend, bit, 0).low & 1;
    d.quotient = ShiftLeft(d.quotient, 1);
    if (carry || CompareUnsigned(d.remainder, divisor) >= 0) {
      d.remainder = Subtract(d.remainder, divisor);
      d.quotient.low |= 1;
    }
  }
  return d;
}

}  // namespace detail

class Int128;

// Each converts from a built-in integer implicitly, as a built-in one does,
// and to one or to the other only when asked.
class UInt128 {
 public:
  constexpr UInt128() = default;
  template <std::integral T>
  constexpr UInt128(T value) : bits_(detail::Extend(value)) {}
  explicit constexpr UInt128(Int128 value);
  explicit constexpr UInt128(Bits bits) : bits_(bits) {}

  // The low bits, as a built-in conversion gives them.
  template <std::integral T>
  requires(!std::same_as<T, bool>) explicit constexpr operator T() const { return static_cast<T>(bits_.low); }

  constexpr Bits bits() const { return bits_; }

  friend constexpr UInt128 operator+(UInt128 a, UInt128 b) { return UInt128{detail::Add(a.bits_, b.bits_)}; }
  friend constexpr UInt128 operator-(UInt128 a, UInt128 b) { return UInt128{detail::Subtract(a.bits_, b.bits_)}; }
  friend constexpr UInt128 operator*(UInt128 a, UInt128 b) { return UInt128{detail::Multiply(a.bits_, b.bits_)}; }
  friend constexpr UInt128 operator/(UInt128 a, UInt128 b) {
    return UInt128{detail::Divide(a.bits_, b.bits_).quotient};
  }
  friend constexpr UInt128 operator%(UInt128 a, UInt128 b) {
    return UInt128{detail::Divide(a.bits_, b.bits_).remainder};
  }
  friend constexpr UInt128 operator|(UInt128 a, UInt128 b) {
    return UInt128{Bits{a.bits_.high | b.bits_.high, a.bits_.low | b.bits_.low}};
  }
  friend constexpr UInt128 operator&(UInt128 a, UInt128 b) {
    return UInt128{Bits{a.bits_.high & b.bits_.high, a.bits_.low & b.bits_.low}};
  }
  friend constexpr UInt128 operator~(UInt128 a) { return UInt128{Bits{~a.bits_.high, ~a.bits_.low}}; }
  friend constexpr UInt128 operator<<(UInt128 a, int shift) { return UInt128{detail::ShiftLeft(a.bits_, shift)}; }
  friend constexpr UInt128 operator>>(UInt128 a, int shift) { return UInt128{detail::ShiftRight(a.bits_, shift, 0)}; }
  friend constexpr bool operator==(UInt128 a, UInt128 b) { return a.bits_ == b.bits_; }
  friend constexpr std::strong_ordering operator<=>(UInt128 a, UInt128 b) {
    return detail::CompareUnsigned(a.bits_, b.bits_);
  }

  constexpr UInt128& operator+=(UInt128 b) { return *this = *this + b; }
  constexpr UInt128& operator-=(UInt128 b) { return *this = *this - b; }
  constexpr UInt128& operator*=(UInt128 b) { return *this = *this * b; }
  constexpr UInt128& operator/=(UInt128 b) { return *this = *this / b; }
  constexpr UInt128& operator<<=(int shift) { return *this = *this << shift; }
  constexpr UInt128& operator>>=(int shift) { return *this = *this >> shift; }
  constexpr UInt128& operator++() { return *this += 1; }

 private:
  Bits bits_{0, 0};
};

class Int128 {
 public:
  constexpr Int128() = default;
  template <std::integral T>
  constexpr Int128(T value) : bits_(detail::Extend(value)) {}
  explicit constexpr Int128(UInt128 value) : bits_(value.bits()) {}
  explicit constexpr Int128(Bits bits) : bits_(bits) {}

  template <std::integral T>
  requires(!std::same_as<T, bool>) explicit constexpr operator T() const { return static_cast<T>(bits_.low); }

  constexpr Bits bits() const { return bits_; }

  friend constexpr Int128 operator+(Int128 a, Int128 b) { return Int128{detail::Add(a.bits_, b.bits_)}; }
  friend constexpr Int128 operator-(Int128 a, Int128 b) { return Int128{detail::Subtract(a.bits_, b.bits_)}; }
  friend constexpr Int128 operator-(Int128 a) { return Int128{detail::Subtract(Bits{0, 0}, a.bits_)}; }
  friend constexpr Int128 operator*(Int128 a, Int128 b) { return Int128{detail::Multiply(a.bits_, b.bits_)}; }
  friend constexpr Int128 operator~(Int128 a) { return Int128{Bits{~a.bits_.high, ~a.bits_.low}}; }
  friend constexpr Int128 operator<<(Int128 a, int shift) { return Int128{detail::ShiftLeft(a.bits_, shift)}; }
  // Arithmetic, as for a built-in signed type: the floor of a / 2^shift.
  friend constexpr Int128 operator>>(Int128 a, int shift) {
    return Int128{detail::ShiftRight(a.bits_, shift, a.negative() ? UINT64_MAX : 0)};
  }
  friend constexpr bool operator==(Int128 a, Int128 b) { return a.bits_ == b.bits_; }
  friend constexpr std::strong_ordering operator<=>(Int128 a, Int128 b) {
    if (a.negative() != b.negative()) return a.negative() ? std::strong_ordering::less : std::strong_ordering::greater;
    return detail::CompareUnsigned(a.bits_, b.bits_);
  }

  constexpr Int128& operator+=(Int128 b) { return *this = *this + b; }
  constexpr Int128& operator-=(Int128 b) { return *this = *this - b; }
  constexpr Int128& operator*=(Int128 b) { return *this = *this * b; }

 private:
  constexpr bool negative() const { return (bits_.high >> 63) != 0; }

  Bits bits_{0, 0};
};

constexpr UInt128::UInt128(Int128 value) : bits_(value.bits()) {}

}  // namespace halves

using halves::Int128;
using halves::UInt128;

}  // namespace extended
