#include "console/integer_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using console::Int128;

TEST(IntegerToText, Values) {
  const Int128 two_to_64 = Int128{1} << 64;
  const Int128 max128 = ~(Int128{1} << 127);
  struct Case {
    Int128 value;
    const char* text;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {10, "10"},
      {2147483647, "2147483647"},
      {-2147483647 - 1, "-2147483648"},
      {two_to_64 - 1, "18446744073709551615"},
      {two_to_64, "18446744073709551616"},
      {-two_to_64, "-18446744073709551616"},
      {Int128{10000000000000000000u} * 10, "100000000000000000000"},
      {max128, "170141183460469231731687303715884105727"},
      {-max128 - 1, "-170141183460469231731687303715884105728"},
  };
  for (const Case& c : cases) EXPECT_EQ(console::IntegerToText(c.value).view(), c.text);
}

// On both sides of every power of ten: the digits are made in pairs, and
// the widest values in a 19-digit piece that keeps its leading zeros.
TEST(IntegerToText, AroundPowersOfTen) {
  Int128 power = 1;
  for (std::size_t k = 1; k <= 38; ++k) {
    power *= 10;
    const std::string nines(k, '9');
    // Made in place: "1" + std::string(k, '0') draws a false warning of
    // overlapping copies from GCC 12 at -O3.
    std::string one_and_zeros(k + 1, '0');
    one_and_zeros.front() = '1';
    EXPECT_EQ(console::IntegerToText(power - 1).view(), nines);
    EXPECT_EQ(console::IntegerToText(power).view(), one_and_zeros);
    EXPECT_EQ(console::IntegerToText(-power).view(), "-" + one_and_zeros);
  }
}

// The whole token syntax. Every class of byte is met on both sides of its
// range: the decimal digits between "/" and ":", the hexadecimal letters
// between "@" and "G" and between "`" and "g".
TEST(ParseInteger, Tokens) {
  struct Case {
    std::string token;
    bool valid;
    std::int32_t value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"-0", true, 0},
      {"+7", true, 7},
      {"007", true, 7},
      {"10", true, 10},
      {"19", true, 19},
      {"1/", false, 0},
      {"1:", false, 0},
      {"/1", false, 0},
      {"214748364", true, 214748364},
      {"2147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"2147483650", false, 0},  // overflows a 32-bit accumulator when unchecked
      {"-2147483648", true, -2147483647 - 1},
      {"-2147483649", false, 0},
      {"4294967296", false, 0},
      {"21474836470", false, 0},
      {"00000000000000000000000000000042", true, 42},
      {"00000000000000000000000000000001", true, 1},
      {"-0000000000000000000000000000009", true, -9},
      {"$000000000000000000000000000000F", true, 15},
      {"$10", true, 16},
      {"$19", true, 25},
      {"$1/", false, 0},
      {"$1:", false, 0},
      {"$1@", false, 0},
      {"$1A", true, 26},
      {"$1F", true, 31},
      {"$1G", false, 0},
      {"$1`", false, 0},
      {"$1a", true, 26},
      {"$1f", true, 31},
      {"$1g", false, 0},
      {"$G", false, 0},
      {"$g", false, 0},
      {"0x9", true, 9},
      {"0xa", true, 10},
      {"0x1F", true, 31},
      {"0X1F", true, 31},
      {"0X1f", true, 31},
      {"x1F", true, 31},
      {"x1f", true, 31},
      {"X1F", true, 31},
      {"+$1F", true, 31},
      {"-$1F", true, -31},
      {"$7FFFFFFF", true, 2147483647},
      {"$FFFFFFFF", true, -1},
      {"$0FFFFFFFF", true, -1},
      {"-$FFFFFFFF", true, 1},
      {"$80000000", true, -2147483647 - 1},
      {"-$80000000", true, -2147483647 - 1},
      {"$000000001", true, 1},
      {"$100000000", false, 0},
      {"0x0", true, 0},
      {"00x1", false, 0},
      {"0$1", false, 0},
      {"$", false, 0},
      {"0x", false, 0},
      {"x", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"-$", false, 0},
      {"-0x", false, 0},
      {"$-1", false, 0},
      {"--5", false, 0},
      {"+-5", false, 0},
      {"-+5", false, 0},
      {"5-", false, 0},
      {"12abc", false, 0},
      {"1.5", false, 0},
      {"1,5", false, 0},
      {"\xB9", false, 0},
      {"\xC0", false, 0},
      {"5\xFF", false, 0},
  };
  for (const Case& c : cases) {
    const std::optional<std::int32_t> expected = c.valid ? std::optional(c.value) : std::nullopt;
    EXPECT_EQ(console::ParseInteger(c.token), expected) << "the token " << testing::PrintToString(c.token);
  }
}

// A token is its own bytes alone, also where the bytes after it are those
// of a longer token before it, as in a stream's buffer: a token cut from
// the front of a longer text reads as itself.
TEST(ParseInteger, OnlyTheTokensOwnBytes) {
  struct Case {
    const char* text;
    std::size_t length;  // of the token, from the start of the text
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"0x5", 1, 0}, {"0X5", 1, 0}, {"-0x5", 2, 0}, {"12abc", 2, 12}, {"$1F", 1, std::nullopt}, {"-5", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string_view token(c.text, c.length);
    EXPECT_EQ(console::ParseInteger(token), c.value)
        << "the token " << testing::PrintToString(std::string(token)) << " cut from " << testing::PrintToString(c.text);
  }
}

}  // namespace
