/*
 * Builds the text of a failure report and writes it to standard error. ReportFailure formats into
 * a local buffer, then flushes standard output and checks that write; if it failed, CheckIoStatus
 * does not return and this report is not written.
 */
#include "failures/report.h"

#include <string_view>

#include "console/console_text.h"
#include "console/output.h"
#include "failures/check.h"
#include "platform/platform.h"

namespace failures {

std::size_t FormatFailureReport(const Exception& failure, const void* address, char* buffer, std::size_t capacity) {
  platform::ModuleInfo module;
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  // An address of 0x401234 in a module based at 0x400000 gives 00001234; an address in no module
  // is printed whole.
  const std::uintptr_t offset = platform::FindModule(address, &module) ? where - module.base : where;
  std::string_view message = failure.Message();
  // The message ends at its first zero byte.
  const std::size_t zero = message.find('\0');
  if (zero != std::string_view::npos) message.remove_suffix(message.size() - zero);
  // "Disk full" gains a full stop; an empty message, or one that already ends in a full stop,
  // gains nothing.
  const std::string_view closing = !message.empty() && message.back() != '.' ? "." : "";
  return FormatText(buffer, capacity, "Exception %s in module %s at %p.\r\n%s%s\r\n",
                    {failure.ClassName(), module.name, offset, message, closing});
}

void ReportFailure(const Exception& failure, const void* address) {
  char text[1024];
  const std::size_t length = FormatFailureReport(failure, address, text, sizeof text);
  // The output written before the failure stands before its report.
  console::FlushPending(console::ConsoleOut);
  CheckIoStatus();
  platform::AnsiToOem(text, static_cast<std::uint32_t>(length));
  const platform::Handle error = platform::GetStdHandle(platform::StdStream::Error);
  platform::WriteFile(error, text, static_cast<std::uint32_t>(length));
  // Written apart from the text, so that a text cut at the buffer's end is still followed by a
  // line break.
  platform::WriteFile(error, "\r\n", 2);
}

}  // namespace failures
