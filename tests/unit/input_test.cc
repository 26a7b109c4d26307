#include "console/input.h"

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

TEST_F(InputTest, EndOfInputIsMetOnceAndKept) {
  memory::SetInput("5");
  EXPECT_EQ(ReadLine(), 5);
  const int reads = memory::ReadCount();
  EXPECT_EQ(ReadLine(), 0);
  console::SkipRestOfLine(ConsoleIn);
  EXPECT_EQ(memory::ReadCount(), reads);
  EXPECT_EQ(IoStatus, 0);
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

TEST_F(InputTest, LineEnds) {
  memory::SetInput("1\r2\n3\r\r\n4\n\r\n5", 3);
  EXPECT_EQ(ReadLine(), 1);  // "2" goes with the line: a lone CR does not end it
  EXPECT_EQ(ReadLine(), 3);
  EXPECT_EQ(ReadLine(), 4);
  EXPECT_EQ(ReadLine(), 5);
  EXPECT_EQ(IoStatus, 0);
}

}  // namespace
