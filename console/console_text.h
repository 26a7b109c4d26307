// The two buffered console text streams over the standard handles. Both are
// static records with their buffers inside; they start closed and each is
// opened by its first use, so nothing happens at static-initialisation time.
// Line ends are CR LF on output, and byte 26 ends the input.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace console {

inline constexpr std::uint32_t kBufferSize = 128;

enum class StreamMode : std::uint8_t { Closed, Reading, Writing };

struct ConsoleText {
  StreamMode mode = StreamMode::Closed;
  // Output only: write pending bytes at the end of every statement. Set when
  // the handle was a character device (a terminal) when the stream opened.
  bool eager_flush = false;
  platform::Handle handle = platform::InvalidHandle;
  // Output: the number of pending bytes, at most kBufferSize - 1 between
  // operations. Input: the index of the next unread byte.
  std::uint32_t position = 0;
  std::uint32_t fill = 0;  // input only: the number of valid bytes
  std::uint8_t buffer[kBufferSize] = {};
};

extern constinit ConsoleText ConsoleIn;
extern constinit ConsoleText ConsoleOut;

// Marks both streams closed, to be opened on first use (run start-up).
void MarkStreamsClosed();

// Opens `stream` on standard output. On failure the stream stays closed,
// IoStatus becomes 105, and the result is false.
bool OpenOutput(ConsoleText& stream);

// Opens `stream` on standard input. On failure the stream stays closed,
// IoStatus becomes 104, and the result is false.
bool OpenInput(ConsoleText& stream);

// Every placing and every read of a byte asks first, so the open stream
// answers inline.
inline bool EnsureOutputOpen(ConsoleText& stream) { return stream.mode == StreamMode::Writing || OpenOutput(stream); }
inline bool EnsureInputOpen(ConsoleText& stream) { return stream.mode == StreamMode::Reading || OpenInput(stream); }

// End of the run: an output stream writes what it still holds; buffered
// input is dropped. The handle is borrowed and stays open.
void CloseStream(ConsoleText& stream);

}  // namespace console
