// Writing texts and integers to an output stream. Bytes are placed in the
// 128-byte buffer; a buffer that becomes full is written at once, so a large
// text goes out in blocks of exactly 128 bytes. Failures leave a code in
// IoStatus and drop the bytes that could not be written.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/console_text.h"
#include "console/integer_text.h"

namespace console {

// Writes `text` right-aligned in a field of `width` bytes: spaces first,
// then the text whole. A text longer than the field is never cut, and a
// width of zero or less adds no spaces.
void WriteText(ConsoleText& stream, std::string_view text, std::int32_t width);

// Writes IntegerToText(value) with WriteText.
void WriteInteger(ConsoleText& stream, Int128 value, std::int32_t width);

// Places CR LF, then performs StatementFlush.
void WriteLineEnd(ConsoleText& stream);

// Ends a write statement: a stream on a character device writes its pending
// bytes, so that a prompt is on the screen before the read that follows it.
// On a file or a pipe the bytes stay pending until the buffer is full.
void StatementFlush(ConsoleText& stream);

// Writes all pending bytes now, whatever the device.
void FlushPending(ConsoleText& stream);

}  // namespace console
