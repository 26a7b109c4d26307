/*
 * Drives the console output stream through a memory backend that records each write, so the tests
 * can check how bytes were grouped into writes as well as what they were. Text collects in a
 * 128-byte buffer that goes out when it fills, on a flush, or on close. The stream opens itself at
 * the first text, so a test must set the file type, failure or closed handle before writing.
 * Failures surface only through IoStatus, which TakeIoStatus reads and resets to 0.
 */
#include "console/output.h"

#include <string>
#include <vector>

#include "tests/unit/console_fixture.h"

namespace {

using console::ConsoleOut;
using console::IoStatus;
using platform::FileType;
using platform::StdStream;
namespace memory = platform::memory;

using OutputTest = ConsoleTest;
using Sizes = std::vector<std::size_t>;

std::string Out() { return memory::Written(StdStream::Output); }
// One entry per write, in order; this shows buffering that the joined text of Out cannot.
Sizes OutSizes() { return memory::WriteSizes(StdStream::Output); }

TEST_F(OutputTest, FullBufferIsWrittenAtOnce) {
  memory::SetFileType(StdStream::Output, FileType::Disk);
  console::WriteText(ConsoleOut, std::string(200, 'a'), 0);
  EXPECT_EQ(OutSizes(), Sizes{128});
  console::FlushPending(ConsoleOut);
  EXPECT_EQ(OutSizes(), (Sizes{128, 72}));

  // 56 + 72 is exactly 128, so the second text fills the buffer and goes out with no flush call.
  console::WriteText(ConsoleOut, std::string(56, 'b'), 0);
  console::WriteText(ConsoleOut, std::string(72, 'c'), 0);
  EXPECT_EQ(OutSizes(), (Sizes{128, 72, 128}));
  console::FlushPending(ConsoleOut);  // nothing pending: no call
  EXPECT_EQ(OutSizes(), (Sizes{128, 72, 128}));
  EXPECT_EQ(Out(), std::string(200, 'a') + std::string(56, 'b') + std::string(72, 'c'));
  EXPECT_EQ(IoStatus, 0);
}

TEST_F(OutputTest, StatementsFlushOnlyOnCharacterDevices) {
  for (const FileType type : {FileType::Char, FileType::Disk, FileType::Pipe}) {
    // A fresh start for each type: the previous pass closed the stream and left its writes on
    // record.
    SetUp();
    memory::SetFileType(StdStream::Output, type);
    console::WriteText(ConsoleOut, "prompt: ", 0);
    console::StatementFlush(ConsoleOut);
    console::WriteInteger(ConsoleOut, 7, 0);
    console::WriteLineEnd(ConsoleOut);
    // On a character device the 8 bytes of the prompt go at StatementFlush, then "7" and the line
    // end together as 3. Elsewhere nothing is written until CloseStream.
    const Sizes expected = type == FileType::Char ? Sizes{8, 3} : Sizes{};
    EXPECT_EQ(OutSizes(), expected);
    console::CloseStream(ConsoleOut);
    EXPECT_EQ(Out(), "prompt: 7\r\n");
  }
}

TEST_F(OutputTest, FieldWidths) {
  struct Case {
    std::string text;
    std::int32_t width;
    std::string written;
  };
  // The width is a minimum: spaces go on the left, and longer text is never cut. Zero and negative
  // widths add nothing, INT32_MIN included, whose negation would overflow. Width 200 takes the
  // padding across the end of the buffer, and the embedded zero byte counts as a character.
  const Case cases[] = {
      {"42", 5, "   42"},
      {"123456", 3, "123456"},
      {"", 3, "   "},
      {"ab", 0, "ab"},
      {"ab", -5, "ab"},
      {"ab", INT32_MIN, "ab"},
      {"ab", 2, "ab"},
      {"ab", 200, std::string(198, ' ') + "ab"},
      {std::string("a\0b", 3), 4, std::string(" a\0b", 4)},
  };
  for (const Case& c : cases) {
    SetUp();
    console::WriteText(ConsoleOut, c.text, c.width);
    console::FlushPending(ConsoleOut);
    EXPECT_EQ(Out(), c.written) << c.width;
  }
}

TEST_F(OutputTest, IntegersInAField) {
  console::WriteInteger(ConsoleOut, 42, 5);
  console::WriteInteger(ConsoleOut, -2147483648, 0);
  console::WriteInteger(ConsoleOut, 123456, 3);
  console::FlushPending(ConsoleOut);
  EXPECT_EQ(Out(), "   42-2147483648123456");
}

TEST_F(OutputTest, FailedWriteLosesPendingBytesAndLeavesTheError) {
  memory::SetFileType(StdStream::Output, FileType::Pipe);
  memory::FailWrite(1, 32);
  console::WriteText(ConsoleOut, "lost", 0);
  console::FlushPending(ConsoleOut);
  EXPECT_EQ(IoStatus, 32);
  console::WriteText(ConsoleOut, "b", 0);  // the stream goes on, empty
  console::FlushPending(ConsoleOut);
  EXPECT_EQ(Out(), "b");
}

TEST_F(OutputTest, FailedWriteDropsTheRestOfALongText) {
  memory::SetFileType(StdStream::Output, FileType::Disk);
  memory::FailWrite(1, 28);
  // The a's fill the buffer and their write fails. Had any b's been kept, the flush below would
  // write them, since only the first write fails.
  console::WriteText(ConsoleOut, std::string(128, 'a') + std::string(200, 'b'), 0);
  EXPECT_EQ(IoStatus, 28);
  console::FlushPending(ConsoleOut);
  EXPECT_EQ(Out(), "");
}

TEST_F(OutputTest, PaddingStopsAtAFailedBlockButTheTextIsTried) {
  memory::SetFileType(StdStream::Output, FileType::Disk);
  memory::FailWrite(1, 5);
  // The field needs 299 spaces. The failure comes after 128, the other 171 are dropped, and "x"
  // then enters an empty buffer.
  console::WriteText(ConsoleOut, "x", 300);  // the second block of 64 fills the buffer
  EXPECT_EQ(IoStatus, 5);
  console::FlushPending(ConsoleOut);
  EXPECT_EQ(Out(), "x");
}

TEST_F(OutputTest, OutputThatCannotBeOpened) {
  memory::SetClosed(StdStream::Output);
  console::StatementFlush(ConsoleOut);  // not open: nothing, and no code
  EXPECT_EQ(IoStatus, 0);
  // Unlike StatementFlush, writing text tries to open the stream, and this sets 105.
  console::WriteText(ConsoleOut, "lost", 0);
  EXPECT_EQ(IoStatus, 105);
  console::WriteLineEnd(ConsoleOut);
  EXPECT_EQ(console::TakeIoStatus(), 105);
  EXPECT_EQ(IoStatus, 0);
  console::CloseStream(ConsoleOut);
  EXPECT_TRUE(memory::Writes().empty());
}

TEST_F(OutputTest, HandleOfUnknownTypeIsClosedAndTheOpenFails) {
  memory::SetFileType(StdStream::Output, FileType::Unknown);
  console::WriteText(ConsoleOut, "lost", 0);
  EXPECT_EQ(console::TakeIoStatus(), 105);
  EXPECT_EQ(platform::GetStdHandle(StdStream::Output), platform::InvalidHandle);
  console::WriteText(ConsoleOut, "lost", 0);  // tried again, and fails again
  EXPECT_EQ(IoStatus, 105);
}

TEST_F(OutputTest, CloseWritesWhatIsPending) {
  memory::SetFileType(StdStream::Output, FileType::Disk);
  console::WriteText(ConsoleOut, "end", 0);
  // Closing the input stream must not push out what the output stream holds.
  console::CloseStream(console::ConsoleIn);  // never opened: nothing happens
  EXPECT_TRUE(memory::Writes().empty());
  console::CloseStream(ConsoleOut);
  EXPECT_EQ(OutSizes(), Sizes{3});
}

}  // namespace
