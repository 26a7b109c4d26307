#include "failures/run.h"

#include "console/console_text.h"
#include "console/output.h"
#include "failures/check.h"
#include "failures/fpu.h"
#include "failures/run_error.h"
#include "failures/top_level.h"
#include "platform/platform.h"

namespace failures {

constinit std::int32_t ExitStatus = 0;

namespace {

void StartRuntimeCore() {
  ResetFpu();
  console::MarkStreamsClosed();
}

// Input first, then output: the bytes still pending for a file or pipe go
// out last. Nothing checks the status these closes leave.
void FinalizeRuntimeCore() {
  console::CloseStream(console::ConsoleIn);
  console::CloseStream(console::ConsoleOut);
}

struct Unit {
  void (*start)();
  void (*finalize)();
};

// The units with steps of their own; the vector and constants units and
// the program itself have none.
constexpr Unit kUnits[] = {
    {StartRuntimeCore, FinalizeRuntimeCore},
    {InstallFailureHandling, RemoveFailureHandling},
};

constinit int started_units = 0;

}  // namespace

void StartRun() {
  ExitStatus = 0;
  platform::MarkConsoleProgram();
  platform::InstallFaultHandler(TopLevelFaultHandler);
  // A unit counts as started before its step runs, so that it is
  // finalized even when its start-up fails.
  for (const Unit& unit : kUnits) {
    ++started_units;
    unit.start();
  }
}

void EndRun() {
  while (started_units > 0) {
    --started_units;
    kUnits[started_units].finalize();
  }
  platform::RemoveFaultHandler();
  platform::ExitProcess(ExitStatus);
}

void TerminateRun(std::int32_t code) {
  ExitStatus = code;
  EndRun();
}

void RunMain(void (*dialogue)()) {
  StartRun();
  dialogue();
  // The output still held for a file or pipe is written and checked like
  // any statement's, so that output lost at the last moment ends the run
  // as a failure rather than a success.
  console::FlushPending(console::ConsoleOut);
  CheckIoStatus();
  EndRun();
}

}  // namespace failures
