// Whole runs of the program over the in-memory OS, in this process.
#pragma once

#include <cfenv>

#include "failures/run.h"
#include "failures/run_error.h"
#include "tests/unit/console_fixture.h"

// A run loads the program's floating-point settings; the test process gets
// its own back afterwards, on whatever unit the target has.
class RunTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    std::fegetenv(&environment_);
  }
  void TearDown() override { std::fesetenv(&environment_); }

  // Runs `dialogue` as the program would and returns its exit code.
  static int Run(void (*dialogue)()) {
    try {
      failures::RunMain(dialogue);
    } catch (const platform::memory::ProcessExit& exit) {
      EXPECT_FALSE(failures::FailureHandlingInstalled());  // finalized
      return exit.code;
    }
    return -1;
  }

 private:
  std::fenv_t environment_{};
};
