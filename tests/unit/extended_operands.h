// Operands for holding the software model of the extended real against
// another account of the same arithmetic: 80-bit patterns of every class,
// and pairs whose product or quotient is exact, lands on a tie, carries
// out of the top bit when rounded, or lands next to the overflow and
// underflow thresholds.
#pragma once

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "extended/int128.h"
#include "extended/parts.h"

namespace operands {

using extended::ExtendedParts;
using extended::Int128;
using extended::kIntegerBit;

// The whole decimal number that the environment variable `name` holds, or
// `fallback` where it is unset. Anything else is no count: a long run
// mistyped must not pass having run nothing.
inline std::uint64_t NumberFrom(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || text[0] == '-') {
    throw std::invalid_argument(std::string(name) + " is not a whole decimal number: " + text);
  }
  return value;
}

// The number of cases per operation and the seed of their operands:
// VEKTOR_DIFFERENTIAL_RUNS (at least 1) and VEKTOR_DIFFERENTIAL_SEED, for
// a long run, or the fallbacks.
inline long RunsPerOperation(long fallback) {
  const std::uint64_t runs = NumberFrom("VEKTOR_DIFFERENTIAL_RUNS", static_cast<std::uint64_t>(fallback));
  if (runs == 0 || runs > static_cast<std::uint64_t>(LONG_MAX)) {
    throw std::invalid_argument("VEKTOR_DIFFERENTIAL_RUNS is out of range");
  }
  return static_cast<long>(runs);
}

inline std::uint64_t Seed(std::uint64_t fallback) { return NumberFrom("VEKTOR_DIFFERENTIAL_SEED", fallback); }

// The edge operands: of every class, the values at either end of it and
// next to them, and values at the thresholds that products, quotients,
// roots and integers meet; each with either sign.
inline std::vector<ExtendedParts> Edges() {
  constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
  const std::pair<std::uint16_t, std::uint64_t> magnitudes[] = {
      {0, 0},  // zero
      // Denormals: the smallest, the largest, and next to them.
      {0, 1},
      {0, 2},
      {0, 3},
      {0, kIntegerBit >> 1},
      {0, kAllOnes >> 1},
      {0, (kAllOnes >> 1) - 1},
      // Pseudo-denormals: the smallest, the largest, next to the smallest.
      {0, kIntegerBit},
      {0, kIntegerBit + 1},
      {0, kAllOnes},
      // The smallest normals.
      {1, kIntegerBit},
      {1, kIntegerBit + 1},
      {1, kAllOnes},
      {2, kIntegerBit},
      // Around 1: one half, 1, 3/2, 2, 5/2, 3 and next to 1 and 2, a root of 2, a third.
      {16382, kIntegerBit},
      {16382, kAllOnes},
      {16383, kIntegerBit},
      {16383, kIntegerBit + 1},
      {16383, 0xC000000000000000},
      {16383, kAllOnes},
      {16384, kIntegerBit},
      {16384, 0xA000000000000000},
      {16384, 0xC000000000000000},
      {16383, 0xB504F333F9DE6484},
      {16381, 0xAAAAAAAAAAAAAAAB},
      // Where integers end: 2^62, 2^63 less one half, 2^63, 2^63 + 1, 2^64 − 1, 2^64.
      {16445, kIntegerBit},
      {16445, kAllOnes},
      {16446, kIntegerBit},
      {16446, kIntegerBit + 1},
      {16446, kAllOnes},
      {16447, kIntegerBit},
      // Whose products and quotients meet the thresholds: 2^8192 and next
      // to it, 2^-8192, their halves again, and 2^-8254, whose product with
      // 2^-8192 is half the smallest denormal.
      {24575, kIntegerBit},
      {24574, kAllOnes},
      {24575, 0xC000000000000000},
      {8191, kIntegerBit},
      {8191, 0xC000000000000000},
      {8129, kIntegerBit},
      // The largest normals.
      {32766, kAllOnes},
      {32766, kAllOnes - 1},
      {32766, kIntegerBit},
      {32765, kAllOnes},
      // Infinity and a pseudo-infinity, without the integer bit.
      {32767, kIntegerBit},
      {32767, 0},
      // Pseudo-NaNs, without the integer bit.
      {32767, kIntegerBit >> 1},
      {32767, 1},
      {32767, kAllOnes >> 1},
      // Quiet NaNs: the x87's default one, and next to it, and the largest.
      {32767, 0xC000000000000000},
      {32767, 0xC000000000000001},
      {32767, kAllOnes},
      // Signalling NaNs: the smallest, the largest, and one between.
      {32767, kIntegerBit + 1},
      {32767, 0xBFFFFFFFFFFFFFFF},
      {32767, 0xA000000000000000},
      // Unnormals, without the integer bit: an unnormal zero among them.
      {1, kAllOnes >> 1},
      {16383, kIntegerBit >> 1},
      {16383, 0},
      {16384, 1},
      {32766, kAllOnes >> 1},
  };
  std::vector<ExtendedParts> edges;
  for (const bool negative : {false, true}) {
    for (const auto& [exponent, significand] : magnitudes) edges.push_back({negative, exponent, significand});
  }
  return edges;
}

// Integers for the conversion: at the ends of the 128-bit range, at 2^63
// and 2^64, and the ties and the values next to them where a conversion
// first rounds, each with either sign.
inline std::vector<Int128> EdgeIntegers() {
  using extended::UInt128;
  const Int128 two_to_63 = Int128{1} << 63;
  const Int128 two_to_64 = Int128{1} << 64;
  const Int128 two_to_65 = Int128{1} << 65;
  const Int128 max = static_cast<Int128>(~UInt128{0} >> 1);
  const Int128 magnitudes[] = {
      0,
      1,
      2,
      3,
      two_to_63 - 1,
      two_to_63,
      two_to_63 + 1,
      two_to_64 - 1,
      two_to_64,
      two_to_64 + 1,
      two_to_64 + 2,
      two_to_64 + 3,
      two_to_65 + 2,
      two_to_65 + 6,
      two_to_65 + 7,
      max - two_to_63 + 1,
      max - (two_to_63 >> 1) + 1,
      max - 1,
      max,
  };
  std::vector<Int128> integers;
  for (const Int128 n : magnitudes) {
    integers.push_back(n);
    integers.push_back(-n);
  }
  integers.push_back(-max - 1);
  return integers;
}

class Source {
 public:
  explicit Source(std::uint64_t seed) : random_(seed) {}

  // One operand of a class picked at random, with a random sign.
  ExtendedParts Any() {
    ExtendedParts x{Bit(), 0, 0};
    switch (Below(16)) {
      case 0:
      case 1:
      case 2:
      case 3:
      case 4:  // normal
        x.exponent = static_cast<std::uint16_t>(1 + Below(32766));
        x.significand = Word() | kIntegerBit;
        break;
      case 5:  // normal, with a significand within a few units of either end
        x.exponent = static_cast<std::uint16_t>(1 + Below(32766));
        x.significand = Bit() ? kIntegerBit + Below(4) : ~Below(4);
        break;
      case 6:  // normal, next to either end of the range or near 1
        x.exponent = static_cast<std::uint16_t>(Pick({1, 32727, 16363}) + Below(40));
        x.significand = Word() | kIntegerBit;
        break;
      case 7:  // subnormal
        x.significand = (Word() >> (1 + Below(63))) | 1;
        break;
      case 8:  // pseudo-denormal
        x.significand = Word() | kIntegerBit;
        break;
      case 9:  // zero
        break;
      case 10:  // infinity
        x.exponent = extended::kExponentAllOnes;
        x.significand = kIntegerBit;
        break;
      case 11:  // quiet NaN
        x.exponent = extended::kExponentAllOnes;
        x.significand = Word() | kIntegerBit | kQuietBit;
        break;
      case 12:  // signalling NaN
        x.exponent = extended::kExponentAllOnes;
        x.significand = ((Word() & ~kQuietBit) | kIntegerBit | (Bit() ? 1 : 0));
        if (x.significand == kIntegerBit) x.significand |= 1;
        break;
      case 13:  // unsupported: the integer bit clear above the zero field
        x.exponent = static_cast<std::uint16_t>(1 + Below(32767));
        x.significand = Word() & ~kIntegerBit;
        break;
      case 14:  // a short significand near 1, for exact results and ties
        x.exponent = static_cast<std::uint16_t>(16383 - 20 + Below(40));
        x.significand = Short(1 + static_cast<int>(Below(64)));
        break;
      default:  // any 80 bits
        x.negative = Bit();
        x.exponent = static_cast<std::uint16_t>(Below(32768));
        x.significand = Word();
    }
    return x;
  }

  std::pair<ExtendedParts, ExtendedParts> ProductOperands() {
    switch (Below(6)) {
      case 0: return {Any(), Any()};
      case 1: return Tie(/*quotient=*/false);
      case 2: return Landing(false, 32766, 4);  // next to the overflow threshold
      case 3: return Landing(false, -32, 40);   // subnormal, or below
      case 4: return Carry();
      default: return Landing(false, static_cast<std::int32_t>(Below(32766)), 1);
    }
  }

  std::pair<ExtendedParts, ExtendedParts> QuotientOperands() {
    switch (Below(6)) {
      case 0: return {Any(), Any()};
      case 1: return Tie(/*quotient=*/true);
      case 2: return Landing(true, 32766, 4);
      case 3: return Landing(true, -32, 40);
      case 4: {  // significands next to each other: a quotient near 1
        ExtendedParts a = Any();
        ExtendedParts b = a;
        b.negative = Bit();
        b.exponent = static_cast<std::uint16_t>(b.exponent ^ Below(2));
        b.significand += Below(5) - 2;
        return {a, b};
      }
      default: return Landing(true, static_cast<std::int32_t>(Below(32766)), 1);
    }
  }

  // A radicand of any class, or an exact square.
  ExtendedParts Radicand() {
    if (Bit()) return Any();
    const std::uint64_t root = Short(1 + static_cast<int>(Below(32))) >> 32;
    const std::uint64_t square = root * root;
    const int shift = std::countl_zero(square);
    return {false, static_cast<std::uint16_t>(1 + Below(32766)), square << shift};
  }

  // A value for RoundToInteger: any, or a multiple of one half below 2^65
  // spread over the range where the integer is made.
  ExtendedParts Rounded() {
    if (Below(4) == 0) return Any();
    ExtendedParts x{Below(8) == 0, static_cast<std::uint16_t>(16383 - 70 + Below(136)), Word() | kIntegerBit};
    if (Bit()) x.significand &= ~std::uint64_t{0} << Below(64);  // fewer fraction bits, more ties
    return x;
  }

  std::pair<ExtendedParts, ExtendedParts> ComparedOperands() {
    const ExtendedParts a = Any();
    switch (Below(4)) {
      case 0: return {a, Any()};
      case 1: return {a, a};
      case 2: {  // the same magnitude, or one unit apart, of either sign
        ExtendedParts b = a;
        b.negative = Bit();
        b.significand += Below(3) - 1;
        return {a, b};
      }
      default: {  // a pseudo-denormal and the normal value it equals
        const ExtendedParts p{Bit(), 0, Word() | kIntegerBit};
        return Bit() ? std::pair{p, ExtendedParts{p.negative, 1, p.significand}}
                     : std::pair{ExtendedParts{p.negative, 1, p.significand}, p};
      }
    }
  }

  // Integers of every length up to 128 bits, and ties at the 64th bit.
  Int128 Integer() {
    using extended::UInt128;
    const int length = static_cast<int>(Below(129));
    UInt128 magnitude = (UInt128{Word()} << 64) | Word();
    magnitude = length == 0 ? 0 : magnitude >> (128 - length);
    if (length > 65 && Bit()) {
      // 65 significant bits, the last one set: a tie.
      const int below = length - 65;
      magnitude = ((magnitude >> below) | 1 | (UInt128{1} << 64)) << below;
    }
    if (length == 128) return Bit() ? static_cast<Int128>(magnitude >> 1) : -static_cast<Int128>(magnitude >> 1) - 1;
    return Bit() ? -static_cast<Int128>(magnitude) : static_cast<Int128>(magnitude);
  }

 private:
  static constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;

  std::uint64_t Word() { return random_(); }
  std::uint64_t Below(std::uint64_t n) { return random_() % n; }
  bool Bit() { return (random_() & 1) != 0; }
  std::int32_t Pick(std::initializer_list<std::int32_t> choices) { return *(choices.begin() + Below(choices.size())); }

  // A significand with its top bit set and at most `bits` significant bits.
  std::uint64_t Short(int bits) { return (Word() | kIntegerBit) & (~std::uint64_t{0} << (64 - bits)); }

  // An odd number of exactly `bits` bits, 1 <= bits <= 64.
  std::uint64_t Odd(int bits) { return ((Word() >> (64 - bits)) | (std::uint64_t{1} << (bits - 1))) | 1; }

  static int Length(std::uint64_t n) { return 64 - std::countl_zero(n); }

  // The value n × 2^power as fields, for an n of at most 64 bits whose
  // field stays within the normal range.
  static ExtendedParts Scaled(bool negative, std::uint64_t n, std::int32_t power) {
    const int length = Length(n);
    return {negative, static_cast<std::uint16_t>(power + 16382 + length), n << (64 - length)};
  }

  static bool Fits(std::uint64_t n, std::int32_t power) {
    const std::int32_t field = power + 16382 + Length(n);
    return field >= 1 && field <= 32766;
  }

  // Operands whose exact result is n × 2^power with n odd. For a product
  // the operands are two odd factors of n, and n has 65 bits, one more than
  // the result keeps: a tie. For a quotient, n × d and d, with n × d of at
  // most 64 bits: the quotient is exact, since a quotient of 64-bit
  // significands never ties at 64 bits. Either result may instead be placed
  // at 2^-16446, where a subnormal keeps all but the last bit of n: a tie.
  std::pair<ExtendedParts, ExtendedParts> Tie(bool quotient) {
    const bool subnormal = Bit();
    std::uint64_t first;
    std::uint64_t second;
    if (quotient) {
      const int lu = 1 + static_cast<int>(Below(63));
      const std::uint64_t u = Odd(lu);
      second = Odd(1 + static_cast<int>(Below(static_cast<std::uint64_t>(64 - lu))));
      first = u * second;
    } else {
      using extended::UInt128;
      UInt128 n;
      do {
        const int lu = 1 + static_cast<int>(Below(64));
        const int length = subnormal ? 2 + static_cast<int>(Below(63)) : 65;
        first = Odd(lu);
        second = Odd(std::max(1, std::min(64, length + 1 - lu)));
        n = UInt128{first} * second;
      } while (subnormal ? (n >> 64) != 0 : (n >> 64) != 1);
    }
    const std::int32_t power = subnormal ? -16446 : static_cast<std::int32_t>(Below(32000)) - 16000;
    for (;;) {
      const std::int32_t second_power = static_cast<std::int32_t>(Below(32000)) - 16000;
      const std::int32_t first_power = quotient ? power + second_power : power - second_power;
      if (Fits(first, first_power) && Fits(second, second_power)) {
        return {Scaled(Bit(), first, first_power), Scaled(Bit(), second, second_power)};
      }
    }
  }

  // Normal operands whose result's field lands within `spread` of `field`:
  // for a product their fields add up to about field + 16383, for a
  // quotient they differ by about field − 16383.
  std::pair<ExtendedParts, ExtendedParts> Landing(bool quotient, std::int32_t field, std::int32_t spread) {
    const std::int32_t target =
        field - spread + static_cast<std::int32_t>(Below(2 * static_cast<std::uint64_t>(spread) + 1));
    for (;;) {
      const auto a = static_cast<std::int32_t>(1 + Below(32766));
      const std::int32_t b = quotient ? a - target + 16383 : target + 16383 - a;
      if (b < 1 || b > 32766) continue;
      return {{Bit(), static_cast<std::uint16_t>(a), Word() | kIntegerBit},
              {Bit(), static_cast<std::uint16_t>(b), Word() | kIntegerBit}};
    }
  }

  // Significands whose product is 2^127 or just below it, mostly within
  // the half of its 64th bit that rounds it up to 2^127, a carry out of the
  // top bit; the result's field anywhere, or at either end of the normal
  // range, where the carry takes it out of the range or into it.
  std::pair<ExtendedParts, ExtendedParts> Carry() {
    using extended::UInt128;
    auto pair = Landing(false, Pick({0, 32766, static_cast<std::int32_t>(Below(32766))}), 1);
    const std::uint64_t a = Word() | kIntegerBit;
    // The largest b with a × b below 2^127, or one more where that fits.
    const UInt128 b = ((UInt128{1} << 127) - 1) / a + Below(2);
    pair.first.significand = a;
    pair.second.significand = b > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(b);
    return pair;
  }

  std::mt19937_64 random_;
};

}  // namespace operands
