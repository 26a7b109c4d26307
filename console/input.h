// Reading integers and lines from an input stream. Input is read in requests
// of up to 128 bytes, only when the buffer is used up. End of input (a read
// that yields nothing, a writer that has gone away, or a byte 26) is not a
// failure: once met, every later read meets it again without a system call.
#pragma once

#include <cstdint>

#include "console/console_text.h"

namespace console {

// What ReadByte gives at end of input; distinct from every byte.
inline constexpr int EndOfInput = -1;

// One ReadFile request of up to 128 bytes into the buffer. Returns 0, or the
// system's error code; a writer that has gone away counts as 0 bytes read.
std::int32_t FillBuffer(ConsoleText& stream);

// The next input byte (0 to 255), or EndOfInput.
int ReadByte(ConsoleText& stream);

// Gives the byte just returned by ReadByte again. Only valid right after a
// ReadByte that gave a byte.
void UnreadByte(ConsoleText& stream);

// Skips bytes 0 to 32 (blanks, line ends, control bytes) and leaves the
// first byte above 32 unread. Returns true at end of input.
bool SkipBlanks(ConsoleText& stream);

// Skips blanks, reads one token and converts it with ParseInteger. At end
// of input gives 0 and sets no code; an invalid token, or one longer than
// kMaxTokenLength bytes, sets IoStatus to 106. The byte that ends the token
// is left unread.
std::int32_t ReadInteger(ConsoleText& stream);

// Discards input through the next LF (alone or after CR), or up to end of
// input. A CR that no LF follows does not end the line.
void SkipRestOfLine(ConsoleText& stream);

}  // namespace console
