// Start-up and the end of a run.
#pragma once

#include <cstdint>

namespace failures {

// The exit code of the run, 0 at start.
extern constinit std::int32_t ExitStatus;

// The whole run: start-up, then `dialogue`, then the normal end. A failure
// that `dialogue` raises, or a platform fault, is reported and ends the run
// with exit code 1.
[[noreturn]] void RunMain(void (*dialogue)());

// Everything before the dialogue: marks the process as a console program,
// installs the top-level handler and starts the units in their order: the
// run-time core (floating-point settings, both streams closed), then the
// failure handling.
void StartRun();

// The normal end: finalizes the started units in reverse order, which
// writes what standard output still holds, removes the top-level handler
// and exits with ExitStatus.
[[noreturn]] void EndRun();

// Sets ExitStatus to `code` and performs EndRun.
[[noreturn]] void TerminateRun(std::int32_t code);

}  // namespace failures
