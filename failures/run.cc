#include "failures/run.h"

#include "console/console_text.h"
#include "platform/platform.h"

namespace failures {

constinit std::int32_t ExitStatus = 0;

void StartRun() {
  platform::MarkConsoleProgram();
  console::MarkStreamsClosed();
}

void EndRun() {
  // Input first, then output: the bytes still pending for a file or pipe
  // go out last. Nothing checks the status these closes leave.
  console::CloseStream(console::ConsoleIn);
  console::CloseStream(console::ConsoleOut);
  platform::ExitProcess(ExitStatus);
}

void TerminateRun(std::int32_t code) {
  ExitStatus = code;
  EndRun();
}

}  // namespace failures
