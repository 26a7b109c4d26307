// The dialogue allocates nothing on the heap: everything lives in static
// records and fixed buffers.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/run_program.h"

namespace e2e {
namespace {

constexpr bool kSanitized = VEKTOR_SANITIZED;

// The allocations between the first prompt and the exit, as the preloaded
// counter sees them.
std::string AllocationsOf(const std::string& input) {
  Command command;
  command.observer = VEKTOR_ALLOCATION_COUNTER;
  return RunProgram(input, Channel::File, Channel::File, command).observer_log;
}

TEST(Allocation, NoneWhileTheDialogueRuns) {
  if (!CanObserve()) GTEST_SKIP() << "nothing can be preloaded into a program run by another program";
  if (kSanitized) GTEST_SKIP() << "the sanitizer brings its own allocator";
  EXPECT_EQ(AllocationsOf("1\n2\n3\n4\n5\n6\n1\n3\n2\n5\n4\n6\n\n"), "0\n");
  EXPECT_EQ(AllocationsOf(""), "0\n");
}

// A failure allocates its object, and the record that carries it to the top
// of the run; nothing else.
TEST(Allocation, OnlyTheFailureOnTheFailurePath) {
  if (!CanObserve()) GTEST_SKIP() << "nothing can be preloaded into a program run by another program";
  if (kSanitized) GTEST_SKIP() << "the sanitizer brings its own allocator";
  EXPECT_EQ(AllocationsOf("1\n2\nabc\n"), "2\n");
}

}  // namespace
}  // namespace e2e
