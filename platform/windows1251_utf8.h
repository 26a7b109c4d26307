// The conversion of Windows-1251 text to UTF-8, for a terminal that shows
// UTF-8: the backends that have such a terminal hand their writes to
// standard output through it. It needs no heap: each piece is converted
// into a fixed buffer and handed over in one write.
#pragma once

#include <cstdint>

namespace platform {

// The characters of the Windows-1251 bytes 80 to FF hex. Byte 98 has none
// and is shown as the replacement character.
inline constexpr char16_t kWindows1251Upper[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0: А to Я
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  //
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  //
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  //
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0: а to я
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  //
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  //
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  //
};

// Each byte becomes at most three in UTF-8: every character of the table
// lies below U+10000.
inline constexpr std::uint32_t kMaxUtf8PerByte = 3;

// Writes the UTF-8 form of `count` Windows-1251 bytes to `out`, which holds
// kMaxUtf8PerByte * count bytes, and returns its length.
inline std::uint32_t Windows1251ToUtf8(const unsigned char* bytes, std::uint32_t count, char* out) {
  char* const start = out;
  for (std::uint32_t i = 0; i < count; ++i) {
    const unsigned byte = bytes[i];
    if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
      continue;
    }
    const unsigned c = kWindows1251Upper[byte - 0x80];
    if (c < 0x800) {
      *out++ = static_cast<char>(0xC0 | c >> 6);
    } else {
      *out++ = static_cast<char>(0xE0 | c >> 12);
      *out++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return static_cast<std::uint32_t>(out - start);
}

// Converted in pieces of this many bytes, each one write: at least the
// console streams' 128-byte buffer, so that a statement stays one write.
inline constexpr std::uint32_t kConvertedPiece = 512;

// Hands `count` Windows-1251 bytes over as UTF-8, each piece through
// write_all(const char*, std::uint32_t), which hands over all its bytes or
// fails; false at the first failure.
template <class WriteAll>
bool WriteConverted(const unsigned char* bytes, std::uint32_t count, WriteAll write_all) {
  char utf8[kMaxUtf8PerByte * kConvertedPiece];
  // Invariant: the bytes before `bytes` have been handed over, converted.
  while (count > 0) {
    const std::uint32_t piece = count < kConvertedPiece ? count : kConvertedPiece;
    if (!write_all(utf8, Windows1251ToUtf8(bytes, piece, utf8))) return false;
    bytes += piece;
    count -= piece;
  }
  return true;
}

}  // namespace platform
