// What a failed comparison of a run's output says: the first line that
// differs, as text, and the bytes only of the character where it differs.
#include "tests/e2e/text_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/transcript.h"

namespace e2e {
namespace {

// Calls the formatter as a plain function instead of through EXPECT_PRED_FORMAT2, so a mismatch
// comes back as text and does not fail the test. "passes" stands for success, which carries no
// message of its own. The two expression strings never reach the message, as TextCheck leaves
// those parameters unnamed.
std::string Message(const TextCheck& check, const std::string& expected, const std::string& actual) {
  const testing::AssertionResult result = check("expected", "actual", expected, actual);
  return result ? "passes" : result.message();
}

TEST(TextCheck, Messages) {
  struct Case {
    TextCheck check;
    std::string expected;
    std::string actual;
    const char* message;
  };
  const Case cases[] = {
      {StandardOutput(), ToConsoleBytes("a\nb\n"), ToConsoleBytes("a\nb\n"), "passes"},
      // A letter that looks like another.
      {StandardOutput(), ToConsoleBytes("Вектор Х\nВвод\n"), ToConsoleBytes("Вектор X\nВвод\n"),
       "standard output differs at line 1, character 8: expected \"Х\" (D5), got \"X\" (58)\n"
       "  -     1  Вектор Х\n"
       "  +     1  Вектор X\n"
       "        2  Ввод\n"
       "  1 of 2 lines differs (- expected, + got)"},
      // A line end, a CR inside a line and a byte of no character.
      {StandardOutput(), "a\r\nb\r\n", "a\r\nb\n\x98\r\r\n",
       "standard output differs at line 2, character 2: expected the line end CR LF, got LF alone\n"
       "        1  a\n"
       "  -     2  b\n"
       "  +     2  b\\n\n"
       "  +     3  \\x98\\r\n"
       "  expected 2 lines, got 3 (- expected, + got)"},
      {StandardOutput(), ToConsoleBytes("1\n2\n3\n4\n5\n"), ToConsoleBytes("1\n2\n3\n4\n"),
       "standard output differs at line 5, character 1: expected \"5\" (35), got the end of the output\n"
       "        2  2\n"
       "        3  3\n"
       "        4  4\n"
       "  -     5  5\n"
       "  expected 5 lines, got 4 (- expected, + got)"},
      {StandardOutputHolds(), ToConsoleBytes("б = 1\nв = 2\n"), ToConsoleBytes("а\nб = 1\nв = 3\nг\n"),
       "standard output does not hold the 2 lines expected: the nearest, from line 2 on, differ at line 3, character "
       "5: expected \"2\" (32), got \"3\" (33)\n"
       "        1  а\n"
       "        2  б = 1\n"
       "  -     3  в = 2\n"
       "  +     3  в = 3\n"
       "        4  г\n"
       "  (- expected, + got)"},
      {StandardOutput(Encoding::Utf8), "да\n", "д\xD0\n",
       "standard output differs at line 1, character 2: expected \"а\" (D0 B0), got \"\\xD0\" (D0)\n"
       "  -     1  да\\n\n"
       "  +     1  д\\xD0\\n\n"
       "  1 of 1 line differs (- expected, + got)"},
  };
  for (const Case& c : cases) {
    // EXPECT_EQ lets the loop go on after a failure, so the actual bytes are printed to tell which
    // case it was.
    EXPECT_EQ(Message(c.check, c.expected, c.actual), c.message) << testing::PrintToString(c.actual);
  }
}

}  // namespace
}  // namespace e2e
