// The whole dialogue through the built program, compared byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/e2e/run_program.h"
#include "tests/e2e/scratch_folder.h"
#include "tests/e2e/text_check.h"
#include "tests/e2e/transcript.h"

namespace e2e {
namespace {

using Vector = std::array<std::string, 6>;

struct DialogueCase {
  const char* name;
  Vector x;
  Vector y;
  const char* result;  // what follows the result label
  std::array<std::string, 9> reports;
};

const DialogueCase kDialogues[] = {
    {"perfect",
     {"1", "2", "3", "4", "5", "6"},
     {"2", "4", "6", "8", "10", "12"},
     " 1.00",
     {"6", "1", "6", "1", "6", "1", "12", "2", "182"}},
    {"inverse",
     {"1", "2", "3", "4", "5", "6"},
     {"6", "5", "4", "3", "2", "1"},
     "-1.00",
     {"6", "1", "6", "1", "1", "6", "6", "1", "56"}},
    {"partial",
     {"1", "2", "3", "4", "5", "6"},
     {"1", "3", "2", "5", "4", "6"},
     " 0.89",
     {"6", "1", "6", "1", "6", "1", "6", "1", "89"}},
    {"uncorrelated_first_of_equal_maxima",
     {"1", "2", "3", "4", "5", "6"},
     {"1", "2", "3", "3", "2", "1"},
     " 0.00",
     {"6", "1", "6", "1", "3", "1", "3", "1", "42"}},
    {"constant_y",
     {"1", "2", "3", "4", "5", "6"},
     {"7", "7", "7", "7", "7", "7"},
     kDivisionByZero,
     {"6", "1", "6", "1", "1", "1", "7", "7", "147"}},
    {"constant_x",
     {"-3", "-3", "-3", "-3", "-3", "-3"},
     {"1", "2", "3", "4", "5", "6"},
     kDivisionByZero,
     {"1", "1", "-3", "-3", "6", "1", "6", "1", "-63"}},
    {"signed_comparisons",
     {"-3", "-7", "-1", "-7", "-2", "-1"},
     {"5", "9", "9", "1", "1", "3"},
     "-0.02",
     {"3", "2", "-1", "-7", "2", "4", "9", "1", "-99"}},
    // At the edge of 32-bit arithmetic: the denominator product is
    // 1944810000, and every value is what 32-bit arithmetic would give.
    {"edge_of_32_bits",
     {"35", "-35", "35", "-35", "35", "-35"},
     {"35", "35", "-35", "-35", "35", "-35"},
     " 0.33",
     {"1", "2", "35", "-35", "1", "3", "35", "-35", "2450"}},
    // Far beyond it the sums and products stay exact.
    {"extreme_equal_vectors",
     {"2147483647", "-2147483648", "2147483647", "-2147483648", "0", "5"},
     {"2147483647", "-2147483648", "2147483647", "-2147483648", "0", "5"},
     " 1.00",
     {"1", "2", "2147483647", "-2147483648", "1", "2", "2147483647", "-2147483648", "18446744065119617051"}},
    {"extreme_opposite_vectors",
     {"2147483647", "-2147483647", "1", "2", "3", "4"},
     {"-2147483647", "2147483647", "-1", "-2", "-3", "-4"},
     "-1.00",
     {"1", "2", "2147483647", "-2147483647", "2", "1", "2147483647", "-2147483647", "-9223372028264841248"}},
    // The partial case scaled by 2^28: the same coefficient.
    {"scaled_by_2_28",
     {"268435456", "536870912", "805306368", "1073741824", "1342177280", "1610612736"},
     {"268435456", "805306368", "536870912", "1342177280", "1073741824", "1610612736"},
     " 0.89",
     {"6", "1", "1610612736", "268435456", "6", "1", "1610612736", "268435456", "6413125869375586304"}},
    // Constant at the most negative value: its exact spread is zero.
    {"constant_most_negative",
     {"-2147483648", "-2147483648", "-2147483648", "-2147483648", "-2147483648", "-2147483648"},
     {"1", "2", "3", "4", "5", "6"},
     kDivisionByZero,
     {"1", "1", "-2147483648", "-2147483648", "6", "1", "6", "1", "-45097156608"}},
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.name; }

struct Channels {
  Channel in;
  Channel out;
  const char* name;
};

const Channels kChannels[] = {{Channel::File, Channel::File, "from a file to a file"},
                              {Channel::Pipe, Channel::Pipe, "from a pipe to a pipe"},
                              {Channel::File, Channel::Pipe, "from a file to a pipe"},
                              {Channel::Pipe, Channel::File, "from a pipe to a file"}};

class DialogueTest : public testing::TestWithParam<DialogueCase> {};

// On files and pipes alike. The first run is held against the transcript,
// the others against the first, so that a fault of the dialogue is shown
// once and a fault of one channel by itself.
TEST_P(DialogueTest, TranscriptIsExact) {
  const DialogueCase& c = GetParam();
  const Transcript expected = WholeDialogue(c.x, c.y, c.result, c.reports);
  Outcome first;
  for (const Channels& channels : kChannels) {
    SCOPED_TRACE(channels.name);
    const Outcome run = RunProgram(InputLines(c.x, c.y), channels.in, channels.out);
    EXPECT_EQ(run.exit_code, 0);
    if (&channels == &kChannels[0]) {
      EXPECT_PRED_FORMAT2(StandardOutput(), expected.Bytes(), run.out);
      first = run;
    } else {
      EXPECT_PRED_FORMAT2(SameText(std::string("standard output, against the run ") + kChannels[0].name), first.out,
                          run.out);
    }
    EXPECT_EQ(run.err, "");
    // Not a terminal: blocks of exactly 128 bytes, the rest at the end.
    if (CanRecordWrites()) {
      EXPECT_EQ(run.writes, expected.BlockSizes());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(All, DialogueTest, testing::ValuesIn(kDialogues),
                         [](const testing::TestParamInfo<DialogueCase>& info) { return std::string(info.param.name); });

// The coefficient's line alone, for values whose 18-digit image is an exact
// half at the second decimal: the half goes away from zero, whether the
// quotient is the half itself (1/8) or stored a little off it (1/40).
TEST(Dialogue, CoefficientRoundsHalvesAwayFromZero) {
  struct Case {
    Vector x;
    Vector y;
    const char* result;
  };
  const Case cases[] = {
      {{"1", "-1", "6", "3", "2", "5"}, {"0", "2", "6", "6", "-2", "-4"}, " 0.13"},      // 40/320
      {{"1", "-5", "0", "-1", "-2", "-5"}, {"-3", "3", "4", "-2", "6", "-2"}, "-0.13"},  // -36/288
      {{"3", "5", "-6", "-4", "-6", "2"}, {"-2", "0", "2", "4", "-4", "4"}, " 0.03"},    // 12/480
      {{"6", "-1", "1", "3", "5", "2"}, {"6", "4", "-4", "-5", "-4", "5"}, "-0.04"},     // -14/400
      {{"-6", "-4", "2", "3", "2", "-5"}, {"-6", "4", "1", "0", "0", "-1"}, " 0.37"},    // 146/400
      {{"1", "3", "-3", "-6", "1", "0"}, {"2", "6", "4", "-6", "1", "1"}, " 0.76"},      // 302/400
  };
  for (const Case& c : cases) {
    const Outcome run = RunProgram(InputLines(c.x, c.y));
    EXPECT_EQ(run.exit_code, 0);
    const std::string line = ToConsoleBytes(ResultLine(c.result));
    EXPECT_PRED_FORMAT2(StandardOutputHolds(), line, run.out);
  }
}

TEST(Dialogue, EmptyInputCompletesWithZeros) {
  const Vector zeros = {"0", "0", "0", "0", "0", "0"};
  const Transcript expected =
      WholeDialogue(zeros, zeros, kDivisionByZero, {"1", "1", "0", "0", "1", "1", "0", "0", "0"});
  for (const Channel in : {Channel::File, Channel::Pipe, Channel::DevNull}) {
    const Outcome run = RunProgram("", in, Channel::File);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_PRED_FORMAT2(StandardOutput(), expected.Bytes(), run.out);
  }
}

// The reports of an early end of input: the missing components are zero.
TEST(Dialogue, InputEndingBeforeTheSixthComponent) {
  const Transcript expected = WholeDialogue({"4", "3", "2", "1", "0", "0"}, {"0", "0", "0", "0", "0", "0"},
                                            kDivisionByZero, {"1", "5", "4", "0", "1", "1", "0", "0", "0"});
  const Outcome run = RunProgram("4\n3\n2\n1", Channel::Pipe, Channel::Pipe);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_PRED_FORMAT2(StandardOutput(), expected.Bytes(), run.out);
}

TEST(Dialogue, FinalWaitConsumesOneLineOnly) {
  const Vector x = {"1", "2", "3", "4", "5", "6"};
  const Vector y = {"2", "4", "6", "8", "10", "12"};
  const Transcript expected = WholeDialogue(x, y, " 1.00", {"6", "1", "6", "1", "6", "1", "12", "2", "182"});
  const Outcome run = RunProgram(InputLines(x, y) + "more\nlines\nabc\n", Channel::File, Channel::File);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_PRED_FORMAT2(StandardOutput(), expected.Bytes(), run.out);
}

// The program takes no options and reads no file it is given: with any
// argument the run is the one without, also for the name of a file that
// holds other input.
TEST(Dialogue, ArgumentsChangeNothing) {
  const Vector x = {"1", "2", "3", "4", "5", "6"};
  const Vector y = {"6", "5", "4", "3", "2", "1"};
  const Transcript expected = WholeDialogue(x, y, "-1.00", {"6", "1", "6", "1", "1", "6", "6", "1", "56"});
  const ScratchFolder scratch;
  const std::filesystem::path file = scratch.path() / "input.txt";
  std::ofstream(file) << "abc\n";
  for (const char* argument : {"--help", "--version", "-x", file.c_str()}) {
    SCOPED_TRACE(std::string("the argument ") + argument);
    Command command;
    command.argument = argument;
    const Outcome run = RunProgram(InputLines(x, y), Channel::File, Channel::File, command);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_PRED_FORMAT2(StandardOutput(), expected.Bytes(), run.out);
    EXPECT_PRED_FORMAT2(StandardError(), "", run.err);
  }
}

TEST(Dialogue, BadComponentEndsTheRunAtItsPrompt) {
  for (int bad = 1; bad <= 12; ++bad) {
    std::string input;
    for (int i = 1; i <= 12; ++i) input += i == bad ? "abc\n" : std::to_string(i) + "\n";
    Transcript expected;
    if (bad <= 6) {
      AddEntry(expected, Which::X, bad);
    } else {
      AddWholeEntry(expected, Which::X);
      AddEntry(expected, Which::Y, bad - 6);
    }
    const Outcome run = RunProgram(input, Channel::Pipe, Channel::File);
    EXPECT_EQ(run.exit_code, 1) << bad;
    EXPECT_PRED_FORMAT2(StandardOutput(), expected.Bytes(), run.out) << "component " << bad << " bad";
    EXPECT_NE(run.err, "") << bad;
  }
}

}  // namespace
}  // namespace e2e
