#include "console/real_text.h"

#include <cfenv>
#include <cstdio>
#include <string>

#include "console/output.h"
#include "tests/unit/console_fixture.h"

namespace {

using console::ConsoleOut;
using extended::Extended;
namespace memory = platform::memory;

using RealTextTest = ConsoleTest;

Extended Bits(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  return extended::FromParts({negative, exponent, significand});
}

Extended Quotient(std::int32_t n, std::int32_t d) {
  return extended::Divide(extended::ExtendedFromInteger(n), extended::ExtendedFromInteger(d));
}

std::string Zeros(std::size_t n) { return std::string(n, '0'); }

// The fields of x, for a failure message: converting a NaN would fault.
std::string Describe(Extended x) {
  const extended::ExtendedParts parts = extended::PartsOf(x);
  char text[40];
  std::snprintf(text, sizeof text, "%c%04X:%016llX", parts.negative ? '-' : '+', parts.exponent,
                static_cast<unsigned long long>(parts.significand));
  return text;
}

// 2^120 - 2^56, the largest value with the fixed form, and 2^120.
const Extended kBelowTwoTo120 = 0xFFFFFFFFFFFFFFFFp56L;
const Extended kTwoTo120 = 0x1p120L;

struct Case {
  Extended x;
  std::int32_t width;
  std::int32_t decimals;
  std::string field;  // as written, padding included
};

// A decimal literal stands for the extended real nearest to it.
const Case kCases[] = {
    {1.0L, 5, 2, " 1.00"},
    {-1.0L, 5, 2, "-1.00"},
    {0.0L, 5, 2, " 0.00"},
    {-0.0L, 5, 2, "-0.00"},
    // Exact ties go up, away from zero.
    {0.125L, 5, 2, " 0.13"},
    {-0.125L, 5, 2, "-0.13"},
    {0.375L, 5, 2, " 0.38"},
    {-0.004L, 5, 2, "-0.00"},
    {-0.005L, 5, 2, "-0.01"},
    {Quotient(2, 3), 5, 2, " 0.67"},
    {Quotient(-2, 3), 5, 2, "-0.67"},
    {Quotient(93, 105), 5, 2, " 0.89"},
    {0.995L, 5, 2, " 1.00"},
    {0.994L, 5, 2, " 0.99"},
    {9.995L, 5, 2, "10.00"},
    // Stored a little below the half, with an image of exactly the half.
    {0.015L, 5, 2, " 0.02"},
    {0.005L, 5, 2, " 0.01"},
    {1.005L, 5, 2, " 1.01"},
    {2.675L, 5, 2, " 2.68"},
    {0.885L, 5, 2, " 0.89"},
    {12.5L, 5, 2, "12.50"},
    {123.456L, 5, 2, "123.46"},
    {-2147483648.0L, 5, 2, "-2147483648.00"},
    {1e-20L, 5, 2, " 0.00"},
    {1e20L, 5, 2, "1" + Zeros(20) + ".00"},
    // 19 significant digits, then zeros; 37 integer digits in all.
    {kBelowTwoTo120, 5, 2, "1329227995784915873" + Zeros(18) + ".00"},
    // The longest text, 255 characters.
    {-kBelowTwoTo120, 0, 300, "-1329227995784915873" + Zeros(18) + "." + Zeros(216)},
    // No point without decimals.
    {0.5L, 0, 0, "1"},
    {1.5L, 0, 0, "2"},
    {2.5L, 0, 0, "3"},
    {9.5L, 0, 0, "10"},
    {-0.4L, 0, 0, "-0"},
    // The image holds 17 decimals; further ones read 0.
    {Quotient(1, 3), 0, 20, "0." + std::string(17, '3') + "000"},
    {Quotient(1, 3), 0, 17, "0." + std::string(17, '3')},
    {Quotient(1, 3), 0, 16, "0." + std::string(16, '3')},
    {Quotient(2, 3), 0, 16, "0." + std::string(15, '6') + "7"},
    {Quotient(1, 3), 8, 2, "    0.33"},
    {Quotient(1, 3), 0, 2, "0.33"},
    {Quotient(1, 3), -3, 2, "0.33"},
    {0.125L, 0, 300, "0.125" + Zeros(213)},
    // The largest value below 10: its image is 10^18.
    {Bits(false, 16386, 0x9FFFFFFFFFFFFFFF), 0, 17, "10." + Zeros(17)},
    // Subnormal values.
    {Bits(false, 0, 1), 5, 2, " 0.00"},
    {Bits(true, 0, 1), 5, 2, "-0.00"},
    // Neither the field nor the decimals change the texts of these.
    {Bits(false, 32767, 0xC000000000000000), 5, 2, "  Nan"},
    {Bits(true, 32767, 0xC000000000000000), 5, 2, "  Nan"},
    {Bits(false, 32767, 0x8000000000000001), 0, -1, "Nan"},  // signalling
    {Bits(false, 32767, 0), 0, 2, "Nan"},                    // pseudo-infinity
    {Bits(false, 16383, 0x4000000000000000), 0, 2, "Nan"},   // unnormal
    {Bits(false, 32767, 0x8000000000000000), 5, 2, " +Inf"},
    {Bits(true, 32767, 0x8000000000000000), 5, 2, " -Inf"},
    {Bits(false, 32767, 0x8000000000000000), 0, 2, "+Inf"},
    {Bits(true, 32767, 0x8000000000000000), 0, -1, "-Inf"},
    // The exponent form: d < 0, or 2^120 and more.
    {kTwoTo120, 5, 2, "1.32922799578491587E+0036"},
    {-kTwoTo120, 0, 0, "-1.32922799578491587E+0036"},
    {1.0L, 0, -1, "1.00000000000000000E+0000"},
    {-0.125L, 0, INT32_MIN, "-1.25000000000000000E-0001"},
    {123.456L, 0, -1, "1.23456000000000000E+0002"},
    {0.0L, 0, -1, "0.00000000000000000E+0000"},
    {-0.0L, 0, -1, "-0.00000000000000000E+0000"},
    {Bits(false, 16386, 0x9FFFFFFFFFFFFFFF), 0, -1, "1.00000000000000000E+0001"},
    {Bits(false, 32766, 0xFFFFFFFFFFFFFFFF), 5, 2, "1.18973149535723177E+4932"},
    {Bits(false, 1, 0x8000000000000000), 0, -1, "3.36210314311209351E-4932"},
    {Bits(true, 0, 1), 0, -1, "-3.64519953188247460E-4951"},
    // A pseudo-denormal: the smallest normal value with a zero field.
    {Bits(false, 0, 0x8000000000000000), 0, -1, "3.36210314311209351E-4932"},
};

TEST_F(RealTextTest, Table) {
  std::feclearexcept(FE_ALL_EXCEPT);
  for (const Case& c : kCases) {
    SetUp();
    console::WriteReal(ConsoleOut, c.x, c.width, c.decimals);
    console::FlushPending(ConsoleOut);
    EXPECT_EQ(memory::Written(platform::StdStream::Output), c.field)
        << Describe(c.x) << " width " << c.width << " decimals " << c.decimals;
  }
  // The faults that the process traps on: none may arise.
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

}  // namespace
