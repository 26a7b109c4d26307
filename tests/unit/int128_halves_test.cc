// The 128-bit integers in halves, as 32-bit machines build them, against
// the compiler's own: every operator, on operands at the edges of the
// halves and of the 32-bit words, and at random. The compiler's signed
// results come from its unsigned arithmetic, which wraps as the halves do.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "extended/integers/halves/int128_form.h"

namespace {

using extended::halves::Bits;
using extended::halves::Int128;
using extended::halves::UInt128;
// The marker keeps GCC and Clang from warning, under pedantic settings, that this type is not
// standard C++.
__extension__ typedef unsigned __int128 Native;
__extension__ typedef __int128 NativeSigned;

// The high half is widened before the shift, since shifting a 64-bit value by 64 is undefined.
Native NativeOf(Bits bits) { return (Native{bits.high} << 64) | bits.low; }
Bits BitsOf(Native n) { return {static_cast<std::uint64_t>(n >> 64), static_cast<std::uint64_t>(n)}; }

// Neither printf nor the stream output has a conversion for 128-bit integers, so results are
// compared as text. Each half is padded to 16 digits, which makes two texts equal exactly when the
// values are; with the separator and the final null they take 34 bytes of the buffer.
std::string Hex(Native n) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llx'%016llx", static_cast<unsigned long long>(n >> 64),
                static_cast<unsigned long long>(n));
  return text;
}

// Reduces an ordering to -1, 0 or 1, to be compared with the result of the template below.
int Sign(std::strong_ordering order) { return order < 0 ? -1 : order > 0 ? 1 : 0; }

// The type decides the order: all ones against 0 gives 1 as Native, but -1 as NativeSigned.
template <class T>
int Sign(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

// The tests pair each of these 68 operands with every other and with itself; a value that occurs
// twice only repeats a check.
std::vector<Native> Operands() {
  const Native one = 1;
  std::vector<Native> operands = {0, 2, 3, 10, 0xFFFFFFFF, (one << 64) + 0xFFFFFFFF, ~Native{0} << 64};
  // Each side of the words' and the halves' edges, and the largest number.
  for (const int bit : {0, 32, 63, 64, 96, 127, 128}) {
    // Bit 128 stands for 2^128 wrapped to 0, as a shift by 128 is undefined. Its neighbours are
    // then all ones and 1.
    const Native power = bit == 128 ? 0 : one << bit;
    operands.insert(operands.end(), {power - 1, power, power + 1});
  }
  // Words of every length, in either half.
  std::mt19937_64 random(128);
  // The generator's fixed seed gives the same operands in every run, so a failure can be repeated.
  for (int i = 0; i < 40; ++i) {
    // The second draw shortens the first by 0 to 63 bits. Drawing the high half in its own
    // statement fixes the order of the draws.
    const Native high = random() >> (random() % 64);
    operands.push_back((high << 64) | (random() >> (random() % 64)));
  }
  return operands;
}

TEST(Int128Halves, UnsignedArithmetic) {
  const std::vector<Native> operands = Operands();
  for (const Native a : operands) {
    const UInt128 x{BitsOf(a)};
    EXPECT_EQ(Hex(NativeOf((~x).bits())), Hex(~a)) << "~" << Hex(a);
    for (const Native b : operands) {
      const UInt128 y{BitsOf(b)};
      const std::string operands_text = Hex(a) + ", " + Hex(b);
      EXPECT_EQ(Hex(NativeOf((x + y).bits())), Hex(a + b)) << "+ " << operands_text;
      EXPECT_EQ(Hex(NativeOf((x - y).bits())), Hex(a - b)) << "- " << operands_text;
      EXPECT_EQ(Hex(NativeOf((x * y).bits())), Hex(a * b)) << "* " << operands_text;
      EXPECT_EQ(Hex(NativeOf((x | y).bits())), Hex(a | b)) << "| " << operands_text;
      EXPECT_EQ(Hex(NativeOf((x & y).bits())), Hex(a & b)) << "& " << operands_text;
      // The operands include 0, by which the built-in division is undefined.
      if (b != 0) {
        EXPECT_EQ(Hex(NativeOf((x / y).bits())), Hex(a / b)) << "/ " << operands_text;
        EXPECT_EQ(Hex(NativeOf((x % y).bits())), Hex(a % b)) << "% " << operands_text;
      }
      EXPECT_EQ(Sign(x <=> y), Sign(a, b)) << "<=> " << operands_text;
      EXPECT_EQ(x == y, a == b) << "== " << operands_text;
    }
  }
}

TEST(Int128Halves, SignedArithmetic) {
  const std::vector<Native> operands = Operands();
  for (const Native a : operands) {
    const Int128 x{BitsOf(a)};
    // Subtracting from 0 unsigned also covers -2^127, which negates to itself; negating it as a
    // built-in signed integer would overflow.
    EXPECT_EQ(Hex(NativeOf((-x).bits())), Hex(0 - a)) << "-" << Hex(a);
    for (const Native b : operands) {
      const Int128 y{BitsOf(b)};
      const std::string operands_text = Hex(a) + ", " + Hex(b);
      EXPECT_EQ(Hex(NativeOf((x + y).bits())), Hex(a + b)) << "+ " << operands_text;
      EXPECT_EQ(Hex(NativeOf((x - y).bits())), Hex(a - b)) << "- " << operands_text;
      EXPECT_EQ(Hex(NativeOf((x * y).bits())), Hex(a * b)) << "* " << operands_text;
      // Unlike the sums and products, the order depends on the sign, so here the built-in operands
      // are signed.
      EXPECT_EQ(Sign(x <=> y), Sign(static_cast<NativeSigned>(a), static_cast<NativeSigned>(b)))
          << "<=> " << operands_text;
    }
  }
}

TEST(Int128Halves, Shifts) {
  for (const Native a : Operands()) {
    // Counts stop at 127 because the built-in shift is undefined from 128 on.
    for (const int shift : {0, 1, 31, 32, 33, 63, 64, 65, 96, 126, 127}) {
      const std::string operands_text = Hex(a) + " by " + std::to_string(shift);
      EXPECT_EQ(Hex(NativeOf((UInt128{BitsOf(a)} << shift).bits())), Hex(a << shift)) << "<< " << operands_text;
      EXPECT_EQ(Hex(NativeOf((UInt128{BitsOf(a)} >> shift).bits())), Hex(a >> shift)) << ">> " << operands_text;
      EXPECT_EQ(Hex(NativeOf((Int128{BitsOf(a)} << shift).bits())), Hex(a << shift)) << "signed << " << operands_text;
      // The floor of a / 2^shift: the sign's copies come in at the top.
      const auto floor = static_cast<Native>(static_cast<NativeSigned>(a) >> shift);
      // For -5 shifted by 1 the floor is -3, where division rounding toward zero would give -2.
      EXPECT_EQ(Hex(NativeOf((Int128{BitsOf(a)} >> shift).bits())), Hex(floor)) << "signed >> " << operands_text;
    }
  }
}

// From and to the built-in integers, as the built-in conversions give them.
TEST(Int128Halves, Conversions) {
  const Native one = 1;
  EXPECT_EQ(Hex(NativeOf(Int128{-1}.bits())), Hex(~Native{0}));
  EXPECT_EQ(Hex(NativeOf(Int128{std::int32_t{-5}}.bits())), Hex(~Native{0} - 4));
  EXPECT_EQ(Hex(NativeOf(Int128{INT64_MIN}.bits())), Hex(~Native{0} << 63));
  // An unsigned source fills the high half with zeros, though its low half equals that of -1.
  EXPECT_EQ(Hex(NativeOf(Int128{UINT64_MAX}.bits())), Hex((one << 64) - 1));
  // The source's sign, not the target's, decides the extension, so the high half is all ones here
  // too.
  EXPECT_EQ(Hex(NativeOf(UInt128{-1}.bits())), Hex(~Native{0}));
  EXPECT_EQ(Hex(NativeOf(UInt128{std::uint32_t{7}}.bits())), Hex(7));
  const Int128 minus_two_to_64_plus_5{BitsOf((~Native{0} << 64) + 5)};
  EXPECT_EQ(static_cast<std::uint64_t>(minus_two_to_64_plus_5), 5u);
  EXPECT_EQ(static_cast<std::int64_t>(Int128{-3}), -3);
  // Only the low 32 bits count: 0xFFFFFFFE reads as -2, and the bit at 2^64 is dropped.
  EXPECT_EQ(static_cast<std::int32_t>(UInt128{BitsOf((one << 64) + 0xFFFFFFFE)}), -2);
  EXPECT_EQ(Hex(NativeOf(UInt128{Int128{-2}}.bits())), Hex(~Native{0} - 1));
  EXPECT_EQ(Hex(NativeOf(Int128{UInt128{BitsOf(one << 127)}}.bits())), Hex(one << 127));
  EXPECT_TRUE(Int128{-1} < 0);
  // The high halves are equal and negative, so the low halves, 0 and 1, decide.
  EXPECT_TRUE(Int128{BitsOf(one << 127)} < Int128{BitsOf((one << 127) + 1)});
  EXPECT_TRUE(UInt128{BitsOf(one << 127)} > 1);
}

}  // namespace
