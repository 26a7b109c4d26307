// Whole runs of the program over the in-memory OS, in this process.
#pragma once

#include <cstdint>

#include "failures/run.h"
#include "failures/run_error.h"
#include "tests/unit/console_fixture.h"

// A run loads the program's floating-point settings; the test process gets
// its own back afterwards.
class RunTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    asm volatile("fnstcw %0" : "=m"(fpu_control_));
  }
  void TearDown() override { asm volatile("fnclex\n\tfldcw %0" : : "m"(fpu_control_)); }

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
  std::uint16_t fpu_control_ = 0;
};
