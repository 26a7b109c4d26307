/*
 * Checks the path from a failure's cause to the text a user reads: format conversions, the
 * exception object built from an I/O status or a fault record, and the report written to standard
 * error. The fixtures drive a simulated platform held in shared state, so a test sets the module,
 * stream type or failing write first, then acts, then reads back what was written. Failed checks
 * run inside Run, because they end the run; the other tests call the failure and report functions
 * directly.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/output.h"
#include "failures/check.h"
#include "failures/fault.h"
#include "failures/format.h"
#include "failures/report.h"
#include "failures/run_error.h"
#include "tests/unit/console_fixture.h"
#include "tests/unit/run_fixture.h"

namespace {

using failures::FormatArg;
using platform::FaultRecord;
using platform::StdStream;
namespace code = platform::fault_code;
namespace memory = platform::memory;

// Returns just the characters FormatText counts, so the expected strings also pin down its return
// value and no terminating zero is needed. A capacity passed here must not exceed the 200 bytes of
// the local buffer.
std::string Format(std::string_view format, std::initializer_list<FormatArg> args, std::size_t capacity = 200) {
  char out[200];
  return std::string(out, failures::FormatText(out, capacity, format, args));
}

TEST(FormatText, Conversions) {
  EXPECT_EQ(Format("I/O error %d", {std::int32_t{105}}), "I/O error 105");
  // INT32_MIN has no positive counterpart in 32 bits, so a conversion that simply negated the
  // value would go wrong here.
  EXPECT_EQ(Format("%d|%d", {std::int32_t{-5}, std::int32_t{INT32_MIN}}), "-5|-2147483648");
  EXPECT_EQ(Format("External exception %x", {std::uint32_t{0xC000001D}}), "External exception C000001D");
  EXPECT_EQ(Format("%x %x", {std::uint32_t{0}, std::uint32_t{0xAB}}), "0 AB");
  // %p pads to at least eight digits, 42EB becoming 000042EB, but keeps the twelve digits of a
  // longer address; %x above pads nothing.
  EXPECT_EQ(Format("%p %p", {std::uint64_t{0x42EB}, std::uint64_t{0x55555555A0B1}}), "000042EB 55555555A0B1");
  EXPECT_EQ(Format("'%s'%s", {"vektor", ""}), "'vektor'");
  EXPECT_EQ(Format("100%% %d", {std::int32_t{1}}), "100% 1");
  // With room for 3 characters the text is cut to fit, and the count returned is what was stored,
  // 3, not the full length of 8.
  EXPECT_EQ(Format("cut here", {}, 3), "cut");
}

class IoFailureTest : public ConsoleTest {
 protected:
  // Goes through the console's status as a real failed operation would. Message and code are
  // copied out before Release, so the result doesn't depend on the failure object afterwards.
  std::pair<std::string, std::int32_t> FailureFor(std::int32_t status) {
    console::SetIoStatus(status);
    failures::EInOutError* failure = failures::MakeIoFailure();
    std::pair<std::string, std::int32_t> result{std::string(failure->Message()), failure->IoCode};
    EXPECT_EQ(failure->ClassName(), "EInOutError");
    failure->Release();
    return result;
  }
};

TEST_F(IoFailureTest, MessagesByStatus) {
  struct Case {
    std::int32_t status;
    const char* message;
  };
  // Statuses with a text of their own come first; the rest, a negative one included, fall back to
  // the number.
  const Case cases[] = {
      {2, "File not found"},
      {3, "Invalid filename"},
      {4, "Too many open files"},
      {5, "File access denied"},
      {100, "Read beyond end of file"},
      {101, "Disk full"},
      {106, "Invalid numeric input"},
      {104, "I/O error 104"},
      {105, "I/O error 105"},
      {32, "I/O error 32"},
      {-7, "I/O error -7"},
  };
  for (const Case& c : cases) {
    // The message is wrapped in std::string so that the pairs compare text, not pointers.
    EXPECT_EQ(FailureFor(c.status), std::make_pair(std::string(c.message), c.status));
    EXPECT_EQ(console::IoStatus, 0);  // taken
  }
}

// A failed check ends the run with its report, which the test takes from
// standard error; the module starts at 0, so that the offset in the first
// line is the address the failure is attributed to.
class FailedCheckTest : public RunTest {
 protected:
  // Resets the simulated platform before the run because one test compares several reports: text
  // left from an earlier run would be taken for the new one's first line. The exit code is checked
  // with EXPECT, since ASSERT can't be used in a function that returns a value.
  static std::string ReportOfFailedCheckIn(void (*statement)()) {
    memory::Reset();
    memory::SetModule("vektor", 0);
    EXPECT_EQ(Run(statement), 1);
    return memory::Written(StdStream::Error);
  }
};

// Two different places with a failed check, the first for two statuses.
// Each check is followed by more work, as in a statement, so that it is no
// tail call: its return address lies in the function.
template <std::int32_t Status>
[[gnu::noinline]] void FailedCheckHere() {
  console::SetIoStatus(Status);
  failures::CheckIoStatus();
  console::SetIoStatus(0);
}
[[gnu::noinline]] void FailedCheckThere() {
  failures::CheckIoStatus();  // status 0: nothing happens
  console::SetIoStatus(106);
  failures::CheckIoStatus();
  console::SetIoStatus(0);
}

// The line that holds the address; a report without a line break comes back whole.
std::string FirstLine(const std::string& report) { return report.substr(0, report.find("\r\n")); }

TEST_F(FailedCheckTest, RaisesAtTheStatementThatFailed) {
  const std::string here = ReportOfFailedCheckIn(FailedCheckHere<106>);
  EXPECT_TRUE(here.starts_with("Exception EInOutError in module vektor at ")) << here;
  EXPECT_TRUE(here.ends_with(".\r\nInvalid numeric input.\r\n\r\n")) << here;
  // The same function must give the same address again, and a check in another function a
  // different one. Without the second comparison, an address inside CheckIoStatus itself would
  // pass unnoticed.
  EXPECT_EQ(FirstLine(ReportOfFailedCheckIn(FailedCheckHere<106>)), FirstLine(here));
  EXPECT_NE(FirstLine(ReportOfFailedCheckIn(FailedCheckThere)), FirstLine(here));
  EXPECT_TRUE(ReportOfFailedCheckIn(FailedCheckHere<5>).ends_with(".\r\nFile access denied.\r\n\r\n"));
}

TEST(FaultFailure, Table) {
  struct Case {
    std::uint32_t code;
    const char* class_name;
    const char* message;
  };
  // Several codes share a class, and codes without one of their own become EExternalException with
  // the code in unpadded hex: 0x0000000A gives "A".
  const Case cases[] = {
      {0xC0000094, "EDivByZero", "Division by zero"},
      {0xC000008C, "ERangeError", "Range check error"},
      {0xC0000095, "EIntOverflow", "Integer overflow"},
      {0xC0000090, "EInvalidOp", "Invalid floating point operation"},
      {0xC0000092, "EInvalidOp", "Invalid floating point operation"},
      {0xC000008F, "EInvalidOp", "Invalid floating point operation"},
      {0xC000008E, "EZeroDivide", "Floating point division by zero"},
      {0xC0000091, "EOverflow", "Floating point overflow"},
      {0xC0000093, "EUnderflow", "Floating point underflow"},
      {0xC000008D, "EUnderflow", "Floating point underflow"},
      {0xC0000096, "EPrivilege", "Privileged instruction"},
      {0xC000013A, "EControlC", "Control-C hit"},
      {0xC00000FD, "EStackOverflow", "Stack overflow"},
      {0xC000001D, "EExternalException", "External exception C000001D"},
      {0x80000003, "EExternalException", "External exception 80000003"},
      {0x0000000A, "EExternalException", "External exception A"},
  };
  for (const Case& c : cases) {
    FaultRecord record;
    record.code = c.code;
    const failures::EExternal* failure = failures::MakeFaultFailure(record);
    EXPECT_EQ(failure->ClassName(), c.class_name);
    EXPECT_EQ(failure->Message(), c.message);
    // The failure points at the caller's record instead of a copy, so the record has to outlive
    // any use of that pointer.
    EXPECT_EQ(failure->PlatformRecord, &record);
  }
}

TEST(FaultFailure, AccessViolation) {
  memory::Reset();
  FaultRecord record;
  record.code = code::AccessViolation;
  record.address = reinterpret_cast<const void*>(0x401234);
  record.parameter_count = 2;
  // The first parameter tells a write (1) from a read (0), the second is the address that was
  // accessed.
  record.parameters[0] = 1;
  record.parameters[1] = 0x10;
  memory::SetModule("vektor", 0x400000);
  // The full address appears here, 00401234, although the module starts at 0x400000; the failure
  // report gives the offset instead.
  EXPECT_EQ(failures::MakeFaultFailure(record)->Message(),
            "Access violation at address 00401234 in module 'vektor'. Write of address 00000010");
  record.parameters[0] = 0;
  record.parameters[1] = 0x12345678;
  // Without a module the "in module" part is dropped altogether.
  memory::SetNoModule();
  EXPECT_EQ(failures::MakeFaultFailure(record)->ClassName(), "EAccessViolation");
  EXPECT_EQ(failures::MakeFaultFailure(record)->Message(),
            "Access violation at address 00401234. Read of address 12345678");
  // An address beyond 32 bits keeps all its digits.
  if (sizeof(std::uintptr_t) < sizeof(std::uint64_t)) GTEST_SKIP() << "this target's addresses have 32 bits";
  record.parameters[1] = static_cast<std::uintptr_t>(std::uint64_t{0x7FFF12345678});
  EXPECT_EQ(failures::MakeFaultFailure(record)->Message(),
            "Access violation at address 00401234. Read of address 7FFF12345678");
}

class ReportTest : public ConsoleTest {
 protected:
  // Capacity may be lowered to see a report cut short, but not raised above the 1024 bytes of the
  // buffer.
  std::string Report(const failures::Exception& failure, std::uintptr_t address, std::size_t capacity = 1024) {
    char text[1024];
    return std::string(text,
                       failures::FormatFailureReport(failure, reinterpret_cast<const void*>(address), text, capacity));
  }
};

TEST_F(ReportTest, Text) {
  memory::SetModule("vektor", 0x55554000);
  const failures::EInOutError io("Invalid numeric input");
  // The address shown is the offset in the module: 0x555582EB - 0x55554000 = 0x42EB.
  EXPECT_EQ(Report(io, 0x555582EB),
            "Exception EInOutError in module vektor at 000042EB.\r\nInvalid numeric input.\r\n");
  const failures::EOutOfMemory memory_failure("Out of memory");
  EXPECT_EQ(Report(memory_failure, 0x55554000),
            "Exception EOutOfMemory in module vektor at 00000000.\r\nOut of memory.\r\n");
  // A message that ends in a full stop gets no second one; an empty one
  // gives an empty line; a zero byte ends the message.
  EXPECT_EQ(Report(failures::Exception("Done."), 0x55554010),
            "Exception Exception in module vektor at 00000010.\r\nDone.\r\n");
  EXPECT_EQ(Report(failures::EExternal(""), 0x55554010), "Exception EExternal in module vektor at 00000010.\r\n\r\n");
  EXPECT_EQ(Report(failures::Exception(std::string_view("cut\0here.", 9)), 0x55554010),
            "Exception Exception in module vektor at 00000010.\r\ncut.\r\n");
  // Twenty characters are "Exception " and the first ten of the class name.
  EXPECT_EQ(Report(io, 0x555582EB, 20), "Exception EInOutErro");
  memory::SetNoModule();
  // With no module the name is empty, leaving two spaces, and the address is printed unreduced.
  EXPECT_EQ(Report(io, 0x1234), "Exception EInOutError in module  at 00001234.\r\nInvalid numeric input.\r\n");
}

TEST_F(ReportTest, PendingOutputFirstThenTwoWritesToStandardError) {
  memory::SetFileType(StdStream::Output, platform::FileType::Pipe);
  memory::SetModule("vektor", 0x1000);
  console::WriteText(console::ConsoleOut, "prompt: ", 0);
  failures::ReportFailure(failures::EInOutError("Invalid numeric input"), reinterpret_cast<const void*>(0x1010));
  const auto& writes = memory::Writes();
  // ASSERT stops the test here, since the lines below index three writes.
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].stream, StdStream::Output);
  EXPECT_EQ(writes[0].bytes, "prompt: ");
  EXPECT_EQ(writes[1].stream, StdStream::Error);
  EXPECT_EQ(writes[1].bytes, "Exception EInOutError in module vektor at 00000010.\r\nInvalid numeric input.\r\n");
  EXPECT_EQ(writes[2].stream, StdStream::Error);
  EXPECT_EQ(writes[2].bytes, "\r\n");
}

// The report's flush fails: the failure of that write is reported in place
// of the first one, and the run ends.
TEST_F(FailedCheckTest, FailedFlushOfTheReportIsReportedInstead) {
  const std::string report = ReportOfFailedCheckIn([] {
    memory::SetFileType(StdStream::Output, platform::FileType::Pipe);
    // Makes the write of the prompt fail with status 32, the number expected in the report below.
    memory::FailWrite(1, 32);
    console::WriteText(console::ConsoleOut, "prompt: ", 0);
    failures::ReportFailure(failures::EInOutError("Invalid numeric input"), nullptr);
  });
  EXPECT_TRUE(report.starts_with("Exception EInOutError in module vektor at ")) << report;
  EXPECT_TRUE(report.ends_with(".\r\nI/O error 32.\r\n\r\n")) << report;
  EXPECT_EQ(memory::Written(StdStream::Output), "");
}

}  // namespace
