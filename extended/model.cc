#include "extended/model.h"

#include <bit>
#include <optional>

namespace extended::model {
inline namespace VEKTOR_MODEL_BUILD {
namespace general {
namespace {

using detail::kHalf;
using detail::kSignBit;

constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

// The x87's default NaN, the result of an invalid operation on operands that
// are not NaNs.
constexpr Outcome kIndefinite = {0xC000000000000000, 0xFFFF, Fault::InvalidOperation};

enum class Kind : std::uint8_t { Zero, Finite, Infinity, QuietNaN, SignallingNaN, Unsupported };

// An operand by its value. A finite one is significand × 2^(exponent −
// 16446) with the integer bit set: a subnormal is normalized, and its
// exponent falls below 1.
struct Operand {
  Kind kind;
  bool negative;
  std::int32_t exponent;
  std::uint64_t significand;
};

constexpr bool IsNaN(Kind kind) { return kind == Kind::QuietNaN || kind == Kind::SignallingNaN; }

Operand Unpack(Real x) {
  Operand o{Kind::Finite, (x.sign_exponent & kSignBit) != 0, x.sign_exponent & kExponentAllOnes, x.significand};
  const bool integer_bit = (o.significand & kIntegerBit) != 0;
  if (o.exponent == kExponentAllOnes) {
    if (!integer_bit) {
      o.kind = Kind::Unsupported;
    } else if (o.significand == kIntegerBit) {
      o.kind = Kind::Infinity;
    } else {
      o.kind = (o.significand & kQuietBit) != 0 ? Kind::QuietNaN : Kind::SignallingNaN;
    }
  } else if (o.exponent == 0) {
    if (o.significand == 0) {
      o.kind = Kind::Zero;
    } else {
      // The field 0 is read as 1, whether the integer bit is set or not.
      const int shift = std::countl_zero(o.significand);
      o.significand <<= shift;
      o.exponent = 1 - shift;
    }
  } else if (!integer_bit) {
    o.kind = Kind::Unsupported;
  }
  return o;
}

constexpr std::uint16_t SignOf(bool negative) { return negative ? kSignBit : 0; }

constexpr Outcome Exact(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return {significand, static_cast<std::uint16_t>(SignOf(negative) | exponent), Fault::None};
}

constexpr Outcome Zero(bool negative) { return Exact(negative, 0, 0); }
constexpr Outcome Infinity(bool negative) { return Exact(negative, kExponentAllOnes, kIntegerBit); }

// The NaN that an operation with at least one NaN operand gives: of two, the
// one with the larger significand, or the positive one of two alike; quiet.
// A signalling NaN among the operands makes it an invalid operation.
Outcome NaNResult(const Operand& a, const Operand& b) {
  const Operand* nan = &a;
  if (!IsNaN(a.kind) ||
      (IsNaN(b.kind) && (b.significand > a.significand || (b.significand == a.significand && !b.negative)))) {
    nan = &b;
  }
  const bool signalling = a.kind == Kind::SignallingNaN || b.kind == Kind::SignallingNaN;
  return {nan->significand | kQuietBit, static_cast<std::uint16_t>(SignOf(nan->negative) | kExponentAllOnes),
          signalling ? Fault::InvalidOperation : Fault::None};
}

// The result when an operand is unsupported or a NaN, which decides before
// any value does: the x87's default NaN, or the NaN operand, quieted.
std::optional<Outcome> NotANumber(const Operand& a, const Operand& b) {
  if (a.kind == Kind::Unsupported || b.kind == Kind::Unsupported) return kIndefinite;
  if (IsNaN(a.kind) || IsNaN(b.kind)) return NaNResult(a, b);
  return std::nullopt;
}

// The lower half that stands for the remainder of a square root, as
// detail::FractionOf does for a quotient: the root is never exactly at one
// half, and above it when the remainder exceeds the root.
constexpr std::uint64_t FractionOfRoot(const WideRoot& root) {
  if (root.remainder == 0) return 0;
  return root.remainder > root.root ? kHalf | 1 : 1;
}

// The extended real nearest to (high + low / 2^64) × 2^(exponent − 16446),
// ties to even, where high has its top bit set and the exponent is not
// bounded: the one rounding of every operation. Below the normal range the
// value is rounded at the precision of the subnormals; at 2^16384 and above,
// after the rounding, it overflows to infinity. Only how `low` compares to
// one half, and whether it is zero, matter.
Outcome Round(bool negative, std::int32_t exponent, std::uint64_t high, std::uint64_t low) {
  if (exponent >= 1) {
    if (detail::RoundsUp(high, low)) {
      if (++high == 0) {  // a carry out of the top bit
        high = kIntegerBit;
        ++exponent;
      }
    }
    if (exponent >= kExponentAllOnes) return {kIntegerBit, Infinity(negative).sign_exponent, Fault::Overflow};
    return Exact(negative, static_cast<std::uint16_t>(exponent), high);
  }
  // The significand of a subnormal is the value / 2^-16445: high shifted
  // right by 1 − exponent bits.
  const std::int32_t shift = 1 - exponent;
  if (shift > 64) return Zero(negative);  // below half of the smallest subnormal
  if (shift == 64) {
    // At least half of the smallest subnormal: a tie only at exactly half.
    const bool up = high != kIntegerBit || low != 0;
    return Exact(negative, 0, up ? 1 : 0);
  }
  std::uint64_t kept = high >> shift;
  const std::uint64_t dropped = high & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (dropped > half || (dropped == half && (low != 0 || (kept & 1) != 0))) ++kept;
  // Rounded up to the smallest normal value, whose field is 1.
  return Exact(negative, kept >= kIntegerBit ? 1 : 0, kept);
}

}  // namespace

Real FromInteger(Int128 value) {
  if (value == 0) return {0, 0};
  const bool negative = value < 0;
  const UInt128 magnitude = negative ? UInt128{0} - static_cast<UInt128>(value) : static_cast<UInt128>(value);
  const auto high_part = static_cast<std::uint64_t>(magnitude >> 64);
  // The 128 bits shifted up until the top one is set.
  const int shift =
      high_part != 0 ? std::countl_zero(high_part) : 64 + std::countl_zero(static_cast<std::uint64_t>(magnitude));
  const UInt128 normalized = magnitude << shift;
  return Round(negative, kExponentBias + 127 - shift, static_cast<std::uint64_t>(normalized >> 64),
               static_cast<std::uint64_t>(normalized))
      .value();
}

Outcome Multiply(Real a, Real b) {
  const Operand x = Unpack(a);
  const Operand y = Unpack(b);
  if (const std::optional<Outcome> nan = NotANumber(x, y)) return *nan;
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::Infinity || y.kind == Kind::Infinity) {
    if (x.kind == Kind::Zero || y.kind == Kind::Zero) return kIndefinite;
    return Infinity(negative);
  }
  if (x.kind == Kind::Zero || y.kind == Kind::Zero) return Zero(negative);
  // Two significands of 64 bits with their top bits set: a product of 127 or
  // 128 bits, shifted up to 128.
  UInt128 product = UInt128{x.significand} * y.significand;
  std::int32_t exponent = x.exponent + y.exponent - kExponentBias + 1;
  if ((product >> 127) == 0) {
    product <<= 1;
    --exponent;
  }
  return Round(negative, exponent, static_cast<std::uint64_t>(product >> 64), static_cast<std::uint64_t>(product));
}

Outcome Divide(Real a, Real b) {
  const Operand x = Unpack(a);
  const Operand y = Unpack(b);
  if (const std::optional<Outcome> nan = NotANumber(x, y)) return *nan;
  const bool negative = x.negative != y.negative;
  if (x.kind == Kind::Infinity) return y.kind == Kind::Infinity ? kIndefinite : Infinity(negative);
  if (y.kind == Kind::Infinity) return Zero(negative);
  if (y.kind == Kind::Zero) {
    if (x.kind == Kind::Zero) return kIndefinite;
    return {kIntegerBit, Infinity(negative).sign_exponent, Fault::DivideByZero};
  }
  if (x.kind == Kind::Zero) return Zero(negative);
  const detail::SignificandQuotient q = detail::QuotientOf(x.significand, y.significand);
  return Round(negative, x.exponent - y.exponent + kExponentBias - q.below, q.quotient, q.fraction);
}

Outcome SquareRoot(Real a) {
  const Operand x = Unpack(a);
  if (const std::optional<Outcome> nan = NotANumber(x, x)) return *nan;
  if (x.kind == Kind::Zero) return Zero(x.negative);
  if (x.negative) return kIndefinite;
  if (x.kind == Kind::Infinity) return Infinity(false);
  const std::int32_t e = x.exponent - kExponentBias;
  const WideRoot root = detail::RootOf(x.significand, e);
  // An arithmetic shift: the floor of e / 2 also for a negative e.
  return Round(false, (e >> 1) + kExponentBias, root.root, FractionOfRoot(root));
}

Order Less(Real a, Real b) {
  const Operand x = Unpack(a);
  const Operand y = Unpack(b);
  if (x.kind == Kind::Unsupported || y.kind == Kind::Unsupported || x.kind == Kind::SignallingNaN ||
      y.kind == Kind::SignallingNaN) {
    return {false, Fault::InvalidOperation};
  }
  if (x.kind == Kind::QuietNaN || y.kind == Kind::QuietNaN) return {false, Fault::None};
  if (x.kind == Kind::Zero && y.kind == Kind::Zero) return {false, Fault::None};  // -0 = +0
  if (x.negative != y.negative) return {x.negative, Fault::None};
  // Alike in sign: the magnitudes decide, reversed for negative values. A
  // zero is below every finite value and an infinity above.
  const auto rank = [](const Operand& o) {
    if (o.kind == Kind::Zero) return std::int64_t{-1} << 40;
    if (o.kind == Kind::Infinity) return std::int64_t{1} << 40;
    return std::int64_t{o.exponent};
  };
  const std::int64_t rx = rank(x);
  const std::int64_t ry = rank(y);
  const bool below = rx < ry || (rx == ry && x.significand < y.significand);
  const bool above = rx > ry || (rx == ry && x.significand > y.significand);
  return {x.negative ? above : below, Fault::None};
}

Integer RoundToInteger(Real x) {
  const Operand o = Unpack(x);
  if (o.kind == Kind::Zero) return {0, Fault::None};
  if (o.kind != Kind::Finite) return {0, Fault::InvalidOperation};
  // x = significand × 2^(e − 63); from 2^64 on it is out of range.
  const std::int32_t e = o.exponent - kExponentBias;
  if (e >= 64) return {0, Fault::InvalidOperation};
  std::uint64_t magnitude;
  if (e == 63) {
    magnitude = o.significand;
  } else if (e < -1) {
    magnitude = 0;  // below one half
  } else {
    const std::int32_t shift = 63 - e;  // 1 to 64
    const std::uint64_t kept = shift == 64 ? 0 : o.significand >> shift;
    const std::uint64_t dropped = shift == 64 ? o.significand : o.significand << (64 - shift);
    magnitude = kept + (detail::RoundsUp(kept, dropped) ? 1 : 0);
  }
  if (!o.negative) return {magnitude, Fault::None};
  // A negative integer as the signed conversion gives it, modulo 2^64.
  if (magnitude > kIntegerBit) return {0, Fault::InvalidOperation};
  return {0 - magnitude, Fault::None};
}

}  // namespace general
}  // namespace VEKTOR_MODEL_BUILD
}  // namespace extended::model
