// How the program reads its input: tokens, line ends and end of input.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"
#include "tests/e2e/text_check.h"
#include "tests/e2e/transcript.h"

namespace e2e {
namespace {

const std::string kRestOfInput = "2\n3\n4\n5\n6\n1\n2\n3\n4\n5\n6\n\n";

// The listing line of component 1 of X, as the listing writes it.
std::string FirstListed(const std::string& value) {
  Transcript t;
  AddListing(t, Which::X, {value});
  return t.Bytes();
}

std::string UpToFirstPrompt() {
  Transcript t;
  AddEntry(t, Which::X, 1);
  return t.Bytes();
}

struct TokenCase {
  std::string line;   // the first input line, without its line end
  const char* value;  // as listed, or nullptr when the token is invalid
};

// The token syntax and the reading of a line are the unit tests'; these
// are what the whole program adds: a token's value reaches the listing,
// written in decimal, an invalid one ends the run at its prompt, and the
// bytes come through the system's reads, in several of them for a long
// line. The unit tests run on this machine's build alone, these on every
// program (Windows, aarch64, the web): so the limits of the 32-bit range
// and of the token's length stand here too, where each compiler's
// arithmetic meets them.
const TokenCase kTokens[] = {
    {"  42", "42"},
    {"$1F", "31"},
    {"-2147483648", "-2147483648"},
    {"2147483647", "2147483647"},
    {"2147483648", nullptr},
    {"-2147483649", nullptr},
    {"4294967296", nullptr},
    {"$FFFFFFFF", "-1"},
    {"-$80000000", "-2147483648"},
    {"$100000000", nullptr},
    {"$1g", nullptr},
    {"--5", nullptr},
    {std::string(31, '0') + "1", "1"},
    {std::string(31, '0') + "12", nullptr},
    {"12abc", nullptr},
    {"12 abc", "12"},
    {"\xC0", nullptr},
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
    EXPECT_PRED_FORMAT2(StandardOutputHolds(), FirstListed(c.value), run.out);
  } else {
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_PRED_FORMAT2(StandardOutput(), UpToFirstPrompt(), run.out);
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
    {"ends_after_a_lone_cr", "1\n2\r", "1 2 0 0 0 0"},
    {"byte_26_after_a_lone_cr",
     "1\n2\r\x1A"
     "3\n",
     "1 2 0 0 0 0"},
    // The short token is read right after the longer one, in the same
    // buffer: its bytes alone make it.
    {"short_token_after_a_longer_one", "0x5\n0\n3\n4\n5\n6\n", "5 0 3 4 5 6"},
    {"long_lines",
     std::string(200, ' ') + "1 " + std::string(200, 'z') + "\n2\n" + std::string(129, '\n') + "3\n4\n5\n6\n",
     "1 2 3 4 5 6"},
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineTest, Components) {
  const LineCase& c = GetParam();
  std::vector<std::string> components;
  std::istringstream words(c.listing);
  for (std::string word; words >> word;) components.push_back(word);
  Transcript listing;
  AddListing(listing, Which::X, components);
  // From a file, and from a pipe, which is held against the file.
  const Outcome from_file = RunProgram(c.input, Channel::File, Channel::Pipe);
  EXPECT_EQ(from_file.exit_code, 0);
  EXPECT_PRED_FORMAT2(StandardOutputHolds(), listing.Bytes(), from_file.out);
  const Outcome from_pipe = RunProgram(c.input, Channel::Pipe, Channel::Pipe);
  EXPECT_EQ(from_pipe.exit_code, 0);
  EXPECT_PRED_FORMAT2(SameText("standard output, against the run from a file"), from_file.out, from_pipe.out);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTest, testing::ValuesIn(kLines),
                         [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
