// Checks of what a run wrote, whose failure a person reads: the first line
// that differs, as text, with its number, the character where it differs
// and its bytes, and a few lines on either side. Lines end at LF; a line
// end other than CR LF, a CR inside a line and every byte that shows no
// character are written as escapes, so that only they appear as bytes.
//
//   EXPECT_PRED_FORMAT2(StandardOutput(), expected.Bytes(), run.out);
//   EXPECT_PRED_FORMAT2(StandardOutputHolds(), lines, run.out);
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/e2e/transcript.h"

namespace e2e {

// A gtest predicate formatter for the bytes of one channel of a run.
class TextCheck {
 public:
  // `channel` names what is compared, as in "standard output".
  TextCheck(std::string channel, Encoding encoding, bool excerpt)
      : channel_(std::move(channel)), encoding_(encoding), excerpt_(excerpt) {}

  testing::AssertionResult operator()(const char* expected_expression, const char* actual_expression,
                                      const std::string& expected, const std::string& actual) const;

 private:
  std::string channel_;
  Encoding encoding_;
  bool excerpt_;  // the expected bytes are whole lines that stand somewhere in the actual ones
};

// The actual bytes are the expected ones.
inline TextCheck StandardOutput(Encoding encoding = Encoding::Windows1251) {
  return {"standard output", encoding, false};
}
inline TextCheck StandardError() { return {"standard error", Encoding::Windows1251, false}; }
// Another channel, or the same compared with another run: `channel` says which.
inline TextCheck SameText(std::string channel) { return {std::move(channel), Encoding::Windows1251, false}; }

// The expected bytes, whole lines ending in a line end, stand in the
// actual ones from the start of a line on.
inline TextCheck StandardOutputHolds(Encoding encoding = Encoding::Windows1251) {
  return {"standard output", encoding, true};
}

// The last `count` lines of `bytes` as text, one per line, each indented
// and numbered, for a note on a run that has not ended. The bytes are read
// as UTF-8 where they are valid UTF-8, else as Windows-1251.
std::string LastLines(std::string_view bytes, int count);

}  // namespace e2e
