/*
 * Holds the two stream records and the shared status code, and opens a stream when
 * EnsureOutputOpen or EnsureInputOpen finds it in another mode.
 */
#include "console/console_text.h"

#include "console/io_status.h"
#include "console/output.h"

namespace console {

constinit std::int32_t IoStatus = 0;

constinit ConsoleText ConsoleIn{};
constinit ConsoleText ConsoleOut{};

void MarkStreamsClosed() {
  // A fresh record drops pending bytes unwritten.
  ConsoleIn = ConsoleText{};
  ConsoleOut = ConsoleText{};
}

bool OpenOutput(ConsoleText& stream) {
  stream.position = 0;
  stream.eager_flush = false;
  const platform::Handle handle = platform::GetStdHandle(platform::StdStream::Output);
  if (handle != platform::InvalidHandle) {
    const platform::FileType type = platform::GetFileType(handle);
    if (type == platform::FileType::Unknown) {
      platform::CloseHandle(handle);
    } else {
      stream.handle = handle;
      stream.eager_flush = type == platform::FileType::Char;
      // Set only once the handle is accepted, so after a failure the next write tries to open
      // again.
      stream.mode = StreamMode::Writing;
      return true;
    }
  }
  SetIoStatus(105);
  return false;
}

bool OpenInput(ConsoleText& stream) {
  stream.position = 0;
  // With position equal to fill, the first ReadByte calls FillBuffer.
  stream.fill = 0;
  const platform::Handle handle = platform::GetStdHandle(platform::StdStream::Input);
  if (handle == platform::InvalidHandle) {
    SetIoStatus(104);
    return false;
  }
  stream.handle = handle;
  stream.mode = StreamMode::Reading;
  return true;
}

void CloseStream(ConsoleText& stream) {
  // A failed write shows only in IoStatus; the mode stays Writing.
  if (stream.mode == StreamMode::Writing) FlushPending(stream);
}

}  // namespace console
