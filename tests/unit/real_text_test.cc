#include "console/real_text.h"

#include <string>

#include "console/output.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/extended_values.h"
#include "tests/unit/fault_flags.h"

namespace {

using console::ConsoleOut;
using extended::Extended;
namespace memory = platform::memory;

using RealTextTest = ConsoleTest;

using test_values::Bits;
using test_values::Integer;
using test_values::NegativeZero;
using test_values::Quotient;

constexpr extended::Int128 kTenTo20 = extended::Int128{10000000000} * 10000000000;

std::string Zeros(std::size_t n) { return std::string(n, '0'); }

// 2^120 - 2^56, the largest value with the fixed form, and 2^120.
const Extended kBelowTwoTo120 = Bits(false, 16383 + 119, 0xFFFFFFFFFFFFFFFF);
const Extended kTwoTo120 = Bits(false, 16383 + 120, 0x8000000000000000);

struct Case {
  Extended x;
  std::int32_t width;
  std::int32_t decimals;
  std::string field;  // as written, padding included
};

// Each quotient stands for the extended real nearest to it.
const Case kCases[] = {
    {Integer(1), 5, 2, " 1.00"},
    {Integer(-1), 5, 2, "-1.00"},
    {Integer(0), 5, 2, " 0.00"},
    {NegativeZero(), 5, 2, "-0.00"},
    // Exact ties go up, away from zero.
    {Quotient(1, 8), 5, 2, " 0.13"},
    {Quotient(-1, 8), 5, 2, "-0.13"},
    {Quotient(3, 8), 5, 2, " 0.38"},
    {Quotient(-4, 1000), 5, 2, "-0.00"},
    {Quotient(-5, 1000), 5, 2, "-0.01"},
    {Quotient(2, 3), 5, 2, " 0.67"},
    {Quotient(-2, 3), 5, 2, "-0.67"},
    {Quotient(93, 105), 5, 2, " 0.89"},
    {Quotient(995, 1000), 5, 2, " 1.00"},
    {Quotient(994, 1000), 5, 2, " 0.99"},
    {Quotient(9995, 1000), 5, 2, "10.00"},
    // Stored a little below the half, with an image of exactly the half.
    {Quotient(15, 1000), 5, 2, " 0.02"},
    {Quotient(5, 1000), 5, 2, " 0.01"},
    {Quotient(1005, 1000), 5, 2, " 1.01"},
    {Quotient(2675, 1000), 5, 2, " 2.68"},
    {Quotient(885, 1000), 5, 2, " 0.89"},
    {Quotient(25, 2), 5, 2, "12.50"},
    {Quotient(123456, 1000), 5, 2, "123.46"},
    {Integer(-2147483648), 5, 2, "-2147483648.00"},
    {Quotient(1, kTenTo20), 5, 2, " 0.00"},
    {Integer(kTenTo20), 5, 2, "1" + Zeros(20) + ".00"},
    // 19 significant digits, then zeros; 37 integer digits in all.
    {kBelowTwoTo120, 5, 2, "1329227995784915873" + Zeros(18) + ".00"},
    // The longest text, 255 characters.
    {Bits(true, 16383 + 119, 0xFFFFFFFFFFFFFFFF), 0, 300, "-1329227995784915873" + Zeros(18) + "." + Zeros(216)},
    // No point without decimals.
    {Quotient(1, 2), 0, 0, "1"},
    {Quotient(3, 2), 0, 0, "2"},
    {Quotient(5, 2), 0, 0, "3"},
    {Quotient(19, 2), 0, 0, "10"},
    {Quotient(-4, 10), 0, 0, "-0"},
    // The image holds 17 decimals; further ones read 0.
    {Quotient(1, 3), 0, 20, "0." + std::string(17, '3') + "000"},
    {Quotient(1, 3), 0, 17, "0." + std::string(17, '3')},
    {Quotient(1, 3), 0, 16, "0." + std::string(16, '3')},
    {Quotient(2, 3), 0, 16, "0." + std::string(15, '6') + "7"},
    {Quotient(1, 3), 8, 2, "    0.33"},
    {Quotient(1, 3), 0, 2, "0.33"},
    {Quotient(1, 3), -3, 2, "0.33"},
    {Quotient(1, 8), 0, 300, "0.125" + Zeros(213)},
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
    {Bits(true, 16383 + 120, 0x8000000000000000), 0, 0, "-1.32922799578491587E+0036"},
    {Integer(1), 0, -1, "1.00000000000000000E+0000"},
    {Quotient(-1, 8), 0, INT32_MIN, "-1.25000000000000000E-0001"},
    {Quotient(123456, 1000), 0, -1, "1.23456000000000000E+0002"},
    {Integer(0), 0, -1, "0.00000000000000000E+0000"},
    {NegativeZero(), 0, -1, "-0.00000000000000000E+0000"},
    {Bits(false, 16386, 0x9FFFFFFFFFFFFFFF), 0, -1, "1.00000000000000000E+0001"},
    {Bits(false, 32766, 0xFFFFFFFFFFFFFFFF), 5, 2, "1.18973149535723177E+4932"},
    {Bits(false, 1, 0x8000000000000000), 0, -1, "3.36210314311209351E-4932"},
    {Bits(true, 0, 1), 0, -1, "-3.64519953188247460E-4951"},
    // A pseudo-denormal: the smallest normal value with a zero field.
    {Bits(false, 0, 0x8000000000000000), 0, -1, "3.36210314311209351E-4932"},
};

TEST_F(RealTextTest, Table) {
  test_flags::Clear();
  for (const Case& c : kCases) {
    SetUp();
    console::WriteReal(ConsoleOut, c.x, c.width, c.decimals);
    console::FlushPending(ConsoleOut);
    EXPECT_EQ(memory::Written(platform::StdStream::Output), c.field)
        << test_values::Describe(c.x) << " width " << c.width << " decimals " << c.decimals;
  }
  // The faults that the process traps on: none may arise.
  EXPECT_EQ(test_flags::Raised(test_flags::kFaults), 0);
}

}  // namespace
