// The whole dialogue with one read or one write failing, at every point a
// clean run reaches: each run must end with the report of that failure and
// exit code 1, with everything written before it intact and in order, and
// nothing written after the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogue/dialogue.h"
#include "tests/unit/run_fixture.h"

namespace {

using platform::FileType;
using platform::StdStream;
namespace memory = platform::memory;

constexpr std::int32_t kError = 28;
const char kInput[] = "1\n2\n3\n4\n5\n6\n1\n3\n2\n5\n4\n6\n\n";
// Small reads, so that the entry makes many of them.
constexpr std::uint32_t kReadSize = 2;

struct Sweep {
  FileType output;
  bool persistent;
};

void PrintTo(const Sweep& s, std::ostream* os) {
  *os << (s.output == FileType::Char ? "terminal" : "file") << (s.persistent ? ", persistent" : ", transient");
}

class FaultSweepTest : public RunTest, public testing::WithParamInterface<Sweep> {
 protected:
  // A fresh process with the input and the output device of the sweep.
  void Prepare() {
    RunTest::SetUp();
    memory::SetInput(kInput, kReadSize);
    memory::SetFileType(StdStream::Output, GetParam().output);
    memory::SetModule("vektor", 0);
  }

  // Checks a run in which a failure was injected; `before` holds the writes
  // of the clean run that precede the failed one.
  void CheckFailedRun(int exit_code, const std::vector<memory::Write>& before, const std::string& point) {
    EXPECT_EQ(exit_code, 1) << point;
    const std::vector<memory::Write>& writes = memory::Writes();
    ASSERT_GE(writes.size(), before.size() + 2) << point;
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(writes[i].bytes, before[i].bytes) << point << ", write " << i + 1;
    }
    // The report is the last thing written: its two writes on standard error.
    const memory::Write& report = writes[writes.size() - 2];
    EXPECT_EQ(report.stream, StdStream::Error) << point;
    EXPECT_TRUE(report.bytes.starts_with("Exception EInOutError in module vektor at ")) << point;
    EXPECT_TRUE(report.bytes.ends_with(".\r\nI/O error 28.\r\n")) << point << ": " << report.bytes;
    EXPECT_EQ(writes.back().stream, StdStream::Error) << point;
    EXPECT_EQ(writes.back().bytes, "\r\n") << point;
    EXPECT_EQ(memory::Written(StdStream::Error), report.bytes + "\r\n") << point;
  }
};

TEST_P(FaultSweepTest, EveryWrite) {
  Prepare();
  ASSERT_EQ(Run(dialogue::RunDialogue), 0);
  const std::vector<memory::Write> clean = memory::Writes();
  ASSERT_FALSE(clean.empty());
  for (std::size_t n = 1; n <= clean.size(); ++n) {
    Prepare();
    memory::FailWrite(static_cast<int>(n), kError, GetParam().persistent);
    const int exit_code = Run(dialogue::RunDialogue);
    CheckFailedRun(exit_code, std::vector<memory::Write>(clean.begin(), clean.begin() + (n - 1)),
                   "write " + std::to_string(n));
  }
}

TEST_P(FaultSweepTest, EveryRead) {
  Prepare();
  ASSERT_EQ(Run(dialogue::RunDialogue), 0);
  const std::vector<memory::Write> clean = memory::Writes();
  const int reads = memory::ReadCount();
  ASSERT_GE(reads, 13);
  for (int n = 1; n <= reads; ++n) {
    Prepare();
    memory::FailRead(n, kError, GetParam().persistent);
    const int exit_code = Run(dialogue::RunDialogue);
    // What was written before the failed read is a prefix of the clean
    // run's writes; the report's own flush may follow it.
    const std::vector<memory::Write>& writes = memory::Writes();
    std::size_t common = 0;
    while (common < writes.size() && common < clean.size() && writes[common].bytes == clean[common].bytes) ++common;
    CheckFailedRun(exit_code, std::vector<memory::Write>(clean.begin(), clean.begin() + common),
                   "read " + std::to_string(n));
    EXPECT_GE(writes.size(), common + 2);
    EXPECT_LE(writes.size(), common + 3) << "read " << n;  // at most the flush, then the report
  }
}

INSTANTIATE_TEST_SUITE_P(Sweeps, FaultSweepTest,
                         testing::Values(Sweep{FileType::Char, false}, Sweep{FileType::Char, true},
                                         Sweep{FileType::Disk, false}, Sweep{FileType::Disk, true}),
                         [](const testing::TestParamInfo<Sweep>& info) {
                           return std::string(info.param.output == FileType::Char ? "Terminal" : "File") +
                                  (info.param.persistent ? "Persistent" : "Transient");
                         });

}  // namespace
