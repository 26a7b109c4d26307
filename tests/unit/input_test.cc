#include "console/input.h"

#include <array>
#include <optional>
#include <string>

#include "tests/unit/console_fixture.h"

namespace {

using console::ConsoleIn;
using console::IoStatus;
using platform::StdStream;
namespace memory = platform::memory;

using InputTest = ConsoleTest;

// One read-line statement: the integer, and the status it leaves.
std::int32_t ReadLine() {
  const std::int32_t value = console::ReadInteger(ConsoleIn);
  console::SkipRestOfLine(ConsoleIn);
  return value;
}

TEST_F(InputTest, ByteAtATime) {
  memory::SetInput("  -12 rest\r\n\r\n$ff\r\nx\r", 1);
  EXPECT_EQ(ReadLine(), -12);
  EXPECT_EQ(ReadLine(), 255);
  EXPECT_EQ(ReadLine(), 0);
  EXPECT_EQ(IoStatus, 106);
}

// Each read is made only when the bytes before it are used up: a line
// that ends in LF is read with no read after it, and at end of input one
// read yields nothing, after which none is made, however many operations
// follow. On a terminal each read waits for a line, or for one more Ctrl+D.
TEST_F(InputTest, ReadsOnlyWhatItNeeds) {
  struct Case {
    const char* input;
    std::uint32_t chunk;
    std::array<std::int32_t, 4> values;  // four read-line statements
    std::array<int, 4> reads;            // the reads made by the end of each
  };
  const Case cases[] = {
      {"5\n7\n", 2, {5, 7, 0, 0}, {1, 2, 3, 3}},    // a line per read, as a terminal gives them
      {"5", 1u << 30, {5, 0, 0, 0}, {2, 2, 2, 2}},  // the token, then the read that yields nothing
  };
  for (const Case& c : cases) {
    SetUp();
    memory::SetInput(c.input, c.chunk);
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(ReadLine(), c.values[i]) << "the input " << testing::PrintToString(c.input) << ", line " << i + 1;
      EXPECT_EQ(memory::ReadCount(), c.reads[i])
          << "the input " << testing::PrintToString(c.input) << ": the reads after line " << i + 1;
    }
    console::SkipRestOfLine(ConsoleIn);
    EXPECT_EQ(memory::ReadCount(), c.reads.back()) << "the input " << testing::PrintToString(c.input);
    EXPECT_EQ(IoStatus, 0);
  }
}

// At the end of the input, and where reads fail, a read-line statement
// stops: its last read is the one that yields nothing, which is never
// made again, or the one that fails, which the next operation retries.
// Wherever the line stands: between lines, in a token, after a CR. The
// failing reads come first: a statement that reads on there meets the
// backend's limit on reads, where at the end of the input it would make no
// read and never return.
TEST_F(InputTest, StopsAtTheEndOfItsInput) {
  struct Case {
    const char* input;
    int failing_from;     // the first of the reads that all fail; 0: none
    int reads;            // made by the statement
    std::int32_t status;  // that it leaves
  };
  const Case cases[] = {
      {"", 1, 2, 5},     // failed, and tried again for the rest of the line
      {"5", 2, 3, 5},    // failed after the token, and tried again
      {"5\r", 2, 2, 5},  // failed after the CR: the line is over
      {"", 0, 1, 0},     // the read that yields nothing
      {"5", 0, 2, 0},    // the token, then that read
      {"5\r", 0, 2, 0},  // the CR is followed by that read alone
  };
  for (const Case& c : cases) {
    SetUp();
    memory::SetInput(c.input);
    if (c.failing_from != 0) memory::FailRead(c.failing_from, 5, true);
    const std::string what = "the input " + testing::PrintToString(std::string(c.input)) +
                             (c.failing_from != 0 ? ", reads failing from read " + std::to_string(c.failing_from) : "");
    try {
      ReadLine();
    } catch (const memory::ReadLimitReached& e) {
      FAIL() << what << ": " << e.what();
    }
    EXPECT_EQ(memory::ReadCount(), c.reads) << what << ": the reads of one read-line statement";
    EXPECT_EQ(IoStatus, c.status) << what;
  }
}

TEST_F(InputTest, Byte26EndsTheInputWhereItStands) {
  memory::SetInput(
      "5\x1A"
      "7\n8\n");
  EXPECT_EQ(ReadLine(), 5);
  EXPECT_EQ(ReadLine(), 0);
  EXPECT_EQ(console::ReadByte(ConsoleIn), console::EndOfInput);
  EXPECT_EQ(memory::ReadCount(), 1);
  EXPECT_EQ(IoStatus, 0);
}

TEST_F(InputTest, FailedReadLeavesItsErrorAndIsRetried) {
  memory::SetInput("42\n");
  memory::FailRead(1, 5);
  EXPECT_EQ(console::ReadInteger(ConsoleIn), 0);
  EXPECT_EQ(console::TakeIoStatus(), 5);
  EXPECT_EQ(ReadLine(), 42);
  EXPECT_EQ(IoStatus, 0);
}

TEST_F(InputTest, WriterGoneIsEndOfInput) {
  memory::SetInput("42\n");
  memory::FailRead(1, memory::kBrokenPipe);
  EXPECT_EQ(ReadLine(), 0);
  EXPECT_EQ(ReadLine(), 0);
  EXPECT_EQ(memory::ReadCount(), 1);
  EXPECT_EQ(IoStatus, 0);
}

TEST_F(InputTest, InputThatCannotBeOpened) {
  memory::SetClosed(StdStream::Input);
  EXPECT_EQ(ReadLine(), 0);
  EXPECT_EQ(console::TakeIoStatus(), 104);
  console::SkipRestOfLine(ConsoleIn);  // each operation tries again
  EXPECT_EQ(IoStatus, 104);
  EXPECT_EQ(memory::ReadCount(), 0);
}

// The byte after a full-length token is looked at to tell whether the
// token goes on, also when it is in the next read.
TEST_F(InputTest, TokenOfTheLongestLengthAcrossReads) {
  memory::SetInput(std::string(31, '0') + "7\n" + std::string(31, '0') + "78\n9\n", 32);
  EXPECT_EQ(ReadLine(), 7);
  EXPECT_EQ(IoStatus, 0);
  ReadLine();
  EXPECT_EQ(console::TakeIoStatus(), 106);
  EXPECT_EQ(ReadLine(), 9);  // the rest of the long token went with its line
}

TEST_F(InputTest, BadTokenStillDiscardsItsLine) {
  memory::SetInput("12abc 5\n6\n");
  ReadLine();
  EXPECT_EQ(console::TakeIoStatus(), 106);
  EXPECT_EQ(ReadLine(), 6);
}

// The reads of each case come in pieces of these sizes: a byte at a time,
// two bytes, and all at once.
constexpr std::uint32_t kChunks[] = {1, 2, 1u << 30};

// One input line read by a read-line statement, then a line holding 0: the
// value, or none where the line is invalid, and the 0 of the next line,
// which also shows that the rest of the first line went with it. The 0 is
// a token shorter than most before it, whose bytes it must not see.
TEST_F(InputTest, Lines) {
  struct Case {
    std::string line;
    std::optional<std::int32_t> value;
  };
  const Case cases[] = {
      {"42", 42},
      {"  42", 42},
      {"\t42", 42},
      {"0x5", 5},
      {"0X5", 5},
      {"12 abc", 12},
      {"12\tabc", 12},
      {"12abc 5", std::nullopt},
      {"- 5", std::nullopt},  // the token is the sign alone
      {"1 2 3 4 5 6", 1},
      // 32 bytes is the longest token; a longer one is never cut short.
      {std::string(31, '0') + "7", 7},
      {std::string(31, '0') + "12", std::nullopt},
      {std::string(33, '0'), std::nullopt},
      // Blank lines and control bytes before the number are blanks.
      {"\n\n   \n\t42", 42},
      {"\r42", 42},
      {std::string("\0\x01\x1F", 3) + "42", 42},
      {std::string(300, ' ') + "42", 42},
      {"42" + std::string(300, ' ') + "junk", 42},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t chunk : kChunks) {
      SetUp();
      memory::SetInput(c.line + "\n0\n", chunk);
      const std::int32_t value = ReadLine();
      const std::int32_t status = console::TakeIoStatus();
      const std::string what = "the line " + testing::PrintToString(c.line) + " in reads of " + std::to_string(chunk);
      EXPECT_EQ(status == 0 ? std::optional(value) : std::nullopt, c.value) << what << ", I/O status " << status;
      EXPECT_EQ(ReadLine(), 0) << "the line after " << what;
      EXPECT_EQ(IoStatus, 0) << "the line after " << what;
    }
  }
}

// A line ends at LF, alone or after CR, or at end of input; a CR that no LF
// follows ends nothing, and the bytes after it, however many, go with its
// line. Byte 26 ends the input where it stands, also right after a CR.
TEST_F(InputTest, LineEnds) {
  struct Case {
    std::string input;
    std::array<std::int32_t, 6> values;  // six read-line statements, as for a vector
  };
  const std::string kEnd = "\x1A";  // byte 26
  const Case cases[] = {
      {"1\r\n2\n3\r\n", {1, 2, 3, 0, 0, 0}},
      {"1\r2\n3\r\r\n4\n\r\n5", {1, 3, 4, 5, 0, 0}},
      {"1\r23\n4\n5\n", {1, 4, 5, 0, 0, 0}},
      {"1\r\r2\n3\n", {1, 3, 0, 0, 0, 0}},
      {"1\r\r\r\n2\n", {1, 2, 0, 0, 0, 0}},
      // At end of input after a CR and none, one or several bytes.
      {"1\r", {1, 0, 0, 0, 0, 0}},
      {"1\r2", {1, 0, 0, 0, 0, 0}},
      {"1\r23", {1, 0, 0, 0, 0, 0}},
      {"1\n2\r", {1, 2, 0, 0, 0, 0}},
      // Before byte 26 after a CR and none, one or several bytes.
      {"1\r" + kEnd + "2\n3\n", {1, 0, 0, 0, 0, 0}},
      {"1\r2" + kEnd + "3\n4\n", {1, 0, 0, 0, 0, 0}},
      {"1\r23" + kEnd + "4\n5\n", {1, 0, 0, 0, 0, 0}},
      {"1\n2\r" + kEnd + "3\n", {1, 2, 0, 0, 0, 0}},
      // A short token after a longer one, read by the next statement at
      // once, is its own bytes alone.
      {"0x5\n0\n", {5, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (const std::uint32_t chunk : kChunks) {
      SetUp();
      memory::SetInput(c.input, chunk);
      std::array<std::int32_t, 6> values{};
      for (std::int32_t& value : values) value = ReadLine();
      EXPECT_EQ(values, c.values) << "the input " << testing::PrintToString(c.input) << " in reads of " << chunk;
      EXPECT_EQ(IoStatus, 0) << "the input " << testing::PrintToString(c.input) << " in reads of " << chunk;
    }
  }
}

}  // namespace
