#include "console/input.h"

#include "console/integer_text.h"
#include "console/io_status.h"

namespace console {
namespace {

constexpr std::uint8_t kEndOfInputByte = 26;
constexpr std::int32_t kInvalidNumber = 106;

}  // namespace

std::int32_t FillBuffer(ConsoleText& stream) {
  stream.position = 0;
  stream.fill = 0;
  if (platform::ReadFile(stream.handle, stream.buffer, kBufferSize, &stream.fill)) return 0;
  stream.fill = 0;
  const std::int32_t error = platform::GetLastError();
  return platform::IsBrokenPipe(error) ? 0 : error;
}

int ReadByte(ConsoleText& stream) {
  if (!EnsureInputOpen(stream)) return EndOfInput;
  if (stream.position >= stream.fill) {
    if (const std::int32_t error = FillBuffer(stream); error != 0) {
      SetIoStatus(error);
      return EndOfInput;
    }
    // A read that yielded nothing leaves the end-of-input mark, which is
    // never consumed: every later read meets it without a system call.
    if (stream.position >= stream.fill) {
      stream.buffer[stream.position] = kEndOfInputByte;
      ++stream.fill;
      return EndOfInput;
    }
  }
  const std::uint8_t byte = stream.buffer[stream.position];
  if (byte == kEndOfInputByte) return EndOfInput;
  ++stream.position;
  return byte;
}

void UnreadByte(ConsoleText& stream) { --stream.position; }

bool SkipBlanks(ConsoleText& stream) {
  for (;;) {
    const int byte = ReadByte(stream);
    if (byte == EndOfInput) return true;
    if (byte > ' ') {
      UnreadByte(stream);
      return false;
    }
  }
}

std::int32_t ReadInteger(ConsoleText& stream) {
  if (SkipBlanks(stream)) return 0;
  char token[kMaxTokenLength];
  std::size_t length = 0;
  bool too_long = false;
  for (;;) {
    const int byte = ReadByte(stream);
    if (byte == EndOfInput) break;
    // The byte after the token stays for the next operation; so does the
    // byte after a token that has grown beyond its longest length.
    if (byte <= ' ' || length == kMaxTokenLength) {
      too_long = byte > ' ';
      UnreadByte(stream);
      break;
    }
    token[length++] = static_cast<char>(byte);
  }
  const std::optional<std::int32_t> value = too_long ? std::nullopt : ParseInteger(std::string_view(token, length));
  if (!value) {
    SetIoStatus(kInvalidNumber);
    return 0;
  }
  return *value;
}

void SkipRestOfLine(ConsoleText& stream) {
  for (;;) {
    int byte = ReadByte(stream);
    if (byte == EndOfInput || byte == '\n') return;
    if (byte != '\r') continue;
    byte = ReadByte(stream);
    if (byte == EndOfInput || byte == '\n') return;
    UnreadByte(stream);
  }
}

}  // namespace console
