// Start-up and the end of a run.
#pragma once

#include <cstdint>

namespace failures {

// The exit code of the run, 0 at start.
extern constinit std::int32_t ExitStatus;

// Everything before the dialogue: marks the process as a console program and
// starts the run-time units in their order.
void StartRun();

// The normal end: finalizes the started units in reverse order, which writes
// what standard output still holds, and exits with ExitStatus.
[[noreturn]] void EndRun();

// Sets ExitStatus to `code` and performs EndRun.
[[noreturn]] void TerminateRun(std::int32_t code);

}  // namespace failures
