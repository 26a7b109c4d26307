// How the program reads its input: the token syntax, line ends, end of
// input, and the failures of its standard streams.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/run_program.h"
#include "tests/e2e/transcript.h"

namespace e2e {
namespace {

const std::string kRestOfInput = "2\n3\n4\n5\n6\n1\n2\n3\n4\n5\n6\n\n";

// The listing line of component 1 of X, as the listing writes it.
std::string FirstListed(const std::string& value) {
  return ToConsoleBytes("Вектор Х\nТекущие координаты вектора:\n1 - я компонента: " + value + "\n");
}

bool ReportsIoError(const std::string& report, StreamFailure failure) {
  return std::regex_search(report, std::regex(IoErrorPattern(failure)));
}

std::string UpToFirstPrompt() {
  Transcript t;
  AddEntry(t, "Вектор Х", 1);
  return t.Bytes();
}

struct TokenCase {
  std::string line;   // the first input line, without its line end
  const char* value;  // as listed, or nullptr when the token is invalid
};

const TokenCase kTokens[] = {
    {"  42", "42"},
    {"+7", "7"},
    {"-0", "0"},
    {"007", "7"},
    {"$1F", "31"},
    {"0x1F", "31"},
    {"0X1f", "31"},
    {"x1f", "31"},
    {"X1F", "31"},
    {"-$1F", "-31"},
    {"$FFFFFFFF", "-1"},
    {"-$FFFFFFFF", "1"},
    {"$80000000", "-2147483648"},
    {"-$80000000", "-2147483648"},
    {"$000000001", "1"},
    {"$100000000", nullptr},
    {"2147483647", "2147483647"},
    {"2147483648", nullptr},
    {"-2147483648", "-2147483648"},
    {"-2147483649", nullptr},
    {"4294967296", nullptr},
    {"12abc", nullptr},
    {"12 abc", "12"},
    {"12\tabc", "12"},
    {"1.5", nullptr},
    {"1,5", nullptr},
    {"--5", nullptr},
    {"+-5", nullptr},
    {"-+5", nullptr},
    {"- 5", nullptr},
    {"$", nullptr},
    {"0x", nullptr},
    {"x", nullptr},
    {"+", nullptr},
    {"-", nullptr},
    {"-0x", nullptr},
    {"$-1", nullptr},
    {"$1G", nullptr},
    {"\xC0", nullptr},
    {"5\xFF", nullptr},
    {"1 2 3 4 5 6", "1"},
    // 32 bytes is the longest token; a longer one is never cut short.
    {std::string(31, '0') + "1", "1"},
    {std::string(31, '0') + "12", nullptr},
    {std::string(33, '0'), nullptr},
    {"-" + std::string(30, '0') + "9", "-9"},
    {"$" + std::string(30, '0') + "F", "15"},
    // Blanks, empty lines and control bytes before the number.
    {"\n\n   \n\t42", "42"},
    {std::string("\0\x01\x1F", 3) + "42", "42"},
    {std::string(300, ' ') + "42", "42"},
    {"42" + std::string(300, ' ') + "junk", "42"},
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << testing::PrintToString(c.line); }

class TokenTest : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenTest, FirstComponent) {
  const TokenCase& c = GetParam();
  const Outcome run = RunProgram(c.line + "\n" + kRestOfInput);
  if (c.value != nullptr) {
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find(FirstListed(c.value)), std::string::npos);
  } else {
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, UpToFirstPrompt());
  }
}

INSTANTIATE_TEST_SUITE_P(Tokens, TokenTest, testing::ValuesIn(kTokens));

// The X components that six input lines give, whatever ends the lines.
struct LineCase {
  const char* name;
  std::string input;
  const char* listing;  // the six X components, as listed
};

const LineCase kLines[] = {
    {"crlf", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", "1 2 3 4 5 6"},
    {"lf", "1\n2\n3\n4\n5\n6\n", "1 2 3 4 5 6"},
    // A CR that no LF follows does not end the line.
    {"lone_cr", "1\r9\n2\r\r\n3\n4\r5\n6\n7\n", "1 2 3 4 6 7"},
    {"byte_26_ends_input",
     "1\n2\n5\x1A"
     "7\n8\n9\n",
     "1 2 5 0 0 0"},
    {"byte_26_alone", "1\n\x1A\n7\n", "1 0 0 0 0 0"},
    {"ends_without_line_end", "1\n2\n3", "1 2 3 0 0 0"},
    {"ends_after_blank_lines", "1\n\n\n\n", "1 0 0 0 0 0"},
    {"long_lines",
     std::string(200, ' ') + "1 " + std::string(200, 'z') + "\n2\n" + std::string(129, '\n') + "3\n4\n5\n6\n",
     "1 2 3 4 5 6"},
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineTest, Components) {
  const LineCase& c = GetParam();
  std::string listing = "Вектор Х\nТекущие координаты вектора:\n";
  int i = 1;
  for (const char* p = c.listing; *p != '\0'; ++i) {
    const char* end = p;
    while (*end != '\0' && *end != ' ') ++end;
    listing += std::to_string(i) + " - я компонента: " + std::string(p, end) + "\n";
    p = *end == ' ' ? end + 1 : end;
  }
  for (const Channel in : {Channel::File, Channel::Pipe}) {
    const Outcome run = RunProgram(c.input, in, Channel::Pipe);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_NE(run.out.find(ToConsoleBytes(listing)), std::string::npos) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTest, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// Wine gives a process a handle even for a standard stream that is not open,
// and node opens /dev/null in its place.
TEST(StandardStreams, InputNotOpen) {
  if (TargetUnderTest() == Target::Windows) GTEST_SKIP() << "no stream is missing under Wine";
  if (TargetUnderTest() == Target::Web) GTEST_SKIP() << "no stream is missing under node";
  const Outcome run = RunProgram("", Channel::Closed, Channel::File);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, UpToFirstPrompt());
  EXPECT_NE(run.err.find("I/O error 104"), std::string::npos) << run.err;
}

TEST(StandardStreams, OutputNotOpen) {
  if (TargetUnderTest() == Target::Windows) GTEST_SKIP() << "no stream is missing under Wine";
  if (TargetUnderTest() == Target::Web) GTEST_SKIP() << "no stream is missing under node";
  const Outcome run = RunProgram("1\n", Channel::File, Channel::Closed);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("I/O error 105"), std::string::npos) << run.err;
}

TEST(StandardStreams, OutputFailsOnEveryWrite) {
  const Outcome run = RunProgram("1\n", Channel::File, Channel::DevFull);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(ReportsIoError(run.err, StreamFailure::DeviceFull)) << run.err;
}

TEST(StandardStreams, OutputPipeWithoutReader) {
  const Outcome run = RunProgram(std::string(12, '\n'), Channel::File, Channel::BrokenPipe);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(ReportsIoError(run.err, StreamFailure::ReaderGone)) << run.err;
}

TEST(StandardStreams, OutputToCharacterDeviceIsFine) {
  const Outcome run = RunProgram("", Channel::File, Channel::DevNull);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
}

TEST(StandardStreams, InputThatCannotBeRead) {
  // A directory opens, but every read of it fails.
  const Outcome run = RunProgram("", Channel::Directory, Channel::File);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, UpToFirstPrompt());
  EXPECT_TRUE(ReportsIoError(run.err, StreamFailure::DirectoryRead)) << run.err;
}

}  // namespace
}  // namespace e2e
