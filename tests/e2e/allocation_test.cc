// The heap: the dialogue allocates nothing, everything living in static
// records and fixed buffers; and an allocation that fails, wherever it
// falls in a run, never ends the run by a signal.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

#include "tests/e2e/run_program.h"
#include "tests/e2e/text_check.h"

namespace e2e {
namespace {

constexpr bool kSanitized = VEKTOR_SANITIZED;

const char kDialogueInput[] = "1\n2\n3\n4\n5\n6\n1\n3\n2\n5\n4\n6\n\n";

// The allocations of a run as the preloaded counter saw them.
struct Allocations {
  unsigned long dialogue = 0;  // between the first prompt and the exit
  unsigned long all = 0;       // from the start of the run
  bool operator==(const Allocations&) const = default;
};

void PrintTo(const Allocations& a, std::ostream* os) { *os << a.dialogue << " of " << a.all; }

Allocations Parse(const std::string& log) {
  Allocations a;
  std::istringstream(log) >> a.dialogue >> a.all;
  return a;
}

// A run with the counter preloaded; `failing` is its plan of failures
// (VEKTOR_FAIL_ALLOCATION), or empty.
Outcome CountedRun(const std::string& input, Channel out, const std::string& failing = "") {
  Command command;
  command.observer = VEKTOR_ALLOCATION_COUNTER;
  if (!failing.empty()) command.environment.push_back("VEKTOR_FAIL_ALLOCATION=" + failing);
  return RunProgram(input, Channel::File, out, command);
}

// Why the counter cannot be preloaded here, or null.
const char* NoCounter() {
  if (!CanObserve()) return "nothing of this build can be preloaded into another target's program or its runner";
  if (kSanitized) return "the sanitizer brings its own allocator";
  if (CountsCoverage()) return kCountsCoverage;
  return nullptr;
}

// A normal run allocates nothing, before the dialogue or during it: the
// program has no C++ exceptions, and so no emergency pool for them, and
// loads no C++ library that would make one as it is loaded.
TEST(Allocation, NoneInANormalRun) {
  if (const char* why = NoCounter()) GTEST_SKIP() << why;
  EXPECT_EQ(Parse(CountedRun(kDialogueInput, Channel::File).observer_log), (Allocations{0, 0}));
  EXPECT_EQ(Parse(CountedRun("", Channel::File).observer_log), (Allocations{0, 0}));
}

// A failure allocates its object; nothing else.
TEST(Allocation, OnlyTheFailureOnTheFailurePath) {
  if (const char* why = NoCounter()) GTEST_SKIP() << why;
  EXPECT_EQ(Parse(CountedRun("1\n2\nabc\n", Channel::File).observer_log), (Allocations{1, 1}));
}

// Every allocation of a failing run made to fail, alone ("N") and with all
// that follow it ("N+"): the run ends as it would have, or with the report
// of the failed allocation; never by a signal.
TEST(Allocation, FailedAllocationNeverEndsTheRunBySignal) {
  if (const char* why = NoCounter()) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    const char* input;
    Channel out;
  };
  const Case cases[] = {
      {"bad component", "1\n2\nabc\n", Channel::File},
      // The report's flush of the pending prompt fails too: two failures.
      {"report flush fails", "abc\n", Channel::BrokenPipe},
  };
  const std::regex out_of_memory(
      "Exception EOutOfMemory in module vektor at [0-9A-F]{8}\\.\r\nOut of memory\\.\r\n\r\n");
  for (const Case& c : cases) {
    const Outcome unfailed = CountedRun(c.input, c.out);
    const unsigned long all = Parse(unfailed.observer_log).all;
    ASSERT_GT(all, 0u) << c.name;
    for (unsigned long n = 1; n <= all; ++n) {
      for (const char* persist : {"", "+"}) {
        const std::string plan = std::to_string(n) + persist;
        SCOPED_TRACE(std::string(c.name) + ", failing " + plan);
        const Outcome run = CountedRun(c.input, c.out, plan);
        EXPECT_EQ(run.signal, 0);
        EXPECT_PRED_FORMAT2(SameText("standard output, against the run with no failed allocation"), unfailed.out,
                            run.out);
        if (run.err != unfailed.err || run.exit_code != unfailed.exit_code) {
          EXPECT_EQ(run.exit_code, 1);
          EXPECT_TRUE(std::regex_match(run.err, out_of_memory)) << run.err;
        }
      }
    }
  }
}

}  // namespace
}  // namespace e2e
