#include "failures/check.h"

#include "console/console_text.h"
#include "console/io_status.h"
#include "console/integer_text.h"
#include "console/output.h"
#include "failures/run.h"

namespace failures {

// Interim report until the failure classes land: pending output first, then
// the status on standard error, and the run ends with 1.
void CheckIoStatus() {
  if (console::IoStatus == 0) return;
  console::FlushPending(console::ConsoleOut);
  const console::IntegerText code = console::IntegerToText(console::TakeIoStatus());
  char line[64] = "I/O error ";
  std::size_t n = 10;
  for (const char c : code.view()) line[n++] = c;
  line[n++] = '\r';
  line[n++] = '\n';
  const platform::Handle error = platform::GetStdHandle(platform::StdStream::Error);
  if (error != platform::InvalidHandle) platform::WriteFile(error, line, static_cast<std::uint32_t>(n));
  TerminateRun(1);
}

}  // namespace failures
