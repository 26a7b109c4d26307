#include "console/output.h"

#include <cstring>

#include "console/io_status.h"

namespace console {
namespace {

// Padding is placed from this block, in pieces of at most its size.
constexpr std::string_view kSpaces = "                                                                ";
static_assert(kSpaces.size() == 64);

// Writes the pending bytes in one call. Whether or not the write succeeds,
// nothing stays pending; a failed write loses its bytes and leaves the
// system's error code in IoStatus. Returns false when the write failed.
bool WritePending(ConsoleText& stream) {
  if (stream.mode != StreamMode::Writing || stream.position == 0) return true;
  const std::uint32_t count = stream.position;
  stream.position = 0;
  if (platform::WriteFile(stream.handle, stream.buffer, count)) return true;
  SetIoStatus(platform::GetLastError());
  return false;
}

// Bytes that leave room in the buffer of a writing stream.
void Append(ConsoleText& stream, std::string_view bytes) {
  std::memcpy(stream.buffer + stream.position, bytes.data(), bytes.size());
  stream.position += static_cast<std::uint32_t>(bytes.size());
}

// A buffer that becomes exactly full is written at once, even when no
// further byte follows: between operations at most 127 bytes are pending.
void FillAndWrite(ConsoleText& stream, std::string_view bytes) {
  if (!EnsureOutputOpen(stream)) return;
  for (std::size_t room = kBufferSize - stream.position; bytes.size() >= room; room = kBufferSize) {
    std::memcpy(stream.buffer + stream.position, bytes.data(), room);
    stream.position = kBufferSize;
    bytes.remove_prefix(room);
    if (!WritePending(stream)) return;
  }
  Append(stream, bytes);
}

// Most texts fit in the buffer of the open stream; the rest of the work is
// out of line.
inline void PlaceBytes(ConsoleText& stream, std::string_view bytes) {
  if (stream.mode == StreamMode::Writing && bytes.size() < kBufferSize - stream.position) {
    Append(stream, bytes);
  } else {
    FillAndWrite(stream, bytes);
  }
}

// Whole blocks of padding stop at the first failure; the last piece does
// not look, so a short field is always tried.
[[gnu::noinline]] void PlacePadding(ConsoleText& stream, std::int64_t pad) {
  while (pad > std::int64_t{kSpaces.size()}) {
    PlaceBytes(stream, kSpaces);
    pad -= std::int64_t{kSpaces.size()};
    if (IoStatus != 0) return;
  }
  PlaceBytes(stream, std::string_view(kSpaces.data(), static_cast<std::size_t>(pad)));
}

}  // namespace

// Padding is rare (the dialogue's fields have width 0): it stays out of line.
void WriteText(ConsoleText& stream, std::string_view text, std::int32_t width) {
  const std::int64_t pad = std::int64_t{width} - static_cast<std::int64_t>(text.size());
  if (pad > 0) PlacePadding(stream, pad);
  PlaceBytes(stream, text);
}

void WriteInteger(ConsoleText& stream, Int128 value, std::int32_t width) {
  const IntegerText text = IntegerToText(value);
  WriteText(stream, text.view(), width);
}

void WriteLineEnd(ConsoleText& stream) {
  PlaceBytes(stream, "\r\n");
  StatementFlush(stream);
}

void StatementFlush(ConsoleText& stream) {
  if (stream.mode == StreamMode::Writing && stream.eager_flush) WritePending(stream);
}

void FlushPending(ConsoleText& stream) { WritePending(stream); }

}  // namespace console
