// Whole runs over the in-memory OS: start-up, the dialogue or a stand-in
// for it, and the end of the run with its exit code.
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>

#include "console/output.h"
#include "dialogue/dialogue.h"
#include "failures/top_level.h"
#include "tests/unit/run_fixture.h"

// A request for memory that cannot be met must fail, also under the
// address sanitizer.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
// The failure that ends a run is never released, since the process ends
// with it; each run in this test process leaves one behind.
extern "C" const char* __lsan_default_suppressions() { return "leak:failures::MakeIoFailure\n"; }

namespace {

using platform::StdStream;
namespace memory = platform::memory;

std::string Err() { return memory::Written(StdStream::Error); }

TEST_F(RunTest, NormalEndWritesWhatIsPending) {
  memory::SetFileType(StdStream::Output, platform::FileType::Disk);
  memory::SetInput("1\n2\n3\n4\n5\n6\n1\n3\n2\n5\n4\n6\n\n");
  EXPECT_EQ(Run(dialogue::RunDialogue), 0);
  const std::string out = memory::Written(StdStream::Output);
  EXPECT_NE(out.find(" 0.89\r\n"), std::string::npos);
  EXPECT_TRUE(out.ends_with(" = 89\r\n"));
  EXPECT_EQ(memory::WriteSizes(StdStream::Output).back(), out.size() % 128);
  EXPECT_EQ(Err(), "");
}

TEST_F(RunTest, BadComponentIsReportedAfterTheOutput) {
  memory::SetFileType(StdStream::Output, platform::FileType::Pipe);
  memory::SetModule("vektor", 0);
  memory::SetInput("12abc\n");
  EXPECT_EQ(Run(dialogue::RunDialogue), 1);
  const auto& writes = memory::Writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].stream, StdStream::Output);
  EXPECT_TRUE(writes[1].bytes.starts_with("Exception EInOutError in module vektor at "));
  EXPECT_TRUE(writes[1].bytes.ends_with(".\r\nInvalid numeric input.\r\n"));
  EXPECT_EQ(writes[2].bytes, "\r\n");
}

TEST_F(RunTest, PlatformFaultIsReported) {
  memory::SetModule("vektor", 0x1000);
  const int code = Run([] {
    console::WriteText(console::ConsoleOut, "label: ", 0);
    platform::FaultRecord record;
    record.code = platform::fault_code::FloatInvalidOperation;
    record.address = reinterpret_cast<const void*>(0x1234);
    memory::RaiseFault(record);
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(memory::Written(StdStream::Output), "label: ");
  EXPECT_EQ(Err(), "Exception EInvalidOp in module vektor at 00000234.\r\nInvalid floating point operation.\r\n\r\n");
}

// The whole address space, which no allocator gives: half of it may be
// free in a 32-bit program on a 64-bit Linux, which has the full 4 GiB.
// Read at run time, so that the compiler does not warn of the size.
volatile std::size_t whole_address_space = std::numeric_limits<std::size_t>::max();

TEST_F(RunTest, FailedAllocationRaisesThePremadeFailure) {
  const int code = Run([] {
    void* memory = ::operator new(whole_address_space);
    ::operator delete(memory);
  });
  EXPECT_EQ(code, 1);
  EXPECT_TRUE(Err().find(".\r\nOut of memory.\r\n\r\n") != std::string::npos) << Err();
  EXPECT_TRUE(Err().starts_with("Exception EOutOfMemory in module ")) << Err();
}

// Once the run has ended, a fault is the platform's: the run removes its
// handler from the platform, and the handler itself leaves a fault alone
// while the failure handling is not installed, as before the run starts.
TEST_F(RunTest, FaultAfterTheEndIsLeftToThePlatform) {
  platform::FaultRecord record;
  record.code = platform::fault_code::AccessViolation;
  EXPECT_NO_THROW(failures::TopLevelFaultHandler(record)) << "before the run";
  EXPECT_EQ(Run([] {}), 0);
  EXPECT_FALSE(memory::FaultHandlerInstalled()) << "after the run";
  EXPECT_NO_THROW(failures::TopLevelFaultHandler(record)) << "after the run";
  EXPECT_EQ(Err(), "");
}

}  // namespace
