// Texts written as UTF-8 in the source and stored as their Windows-1251
// bytes, converted at compile time. Only ASCII and the Russian alphabet are
// accepted; any other character stops the build.
#pragma once

#include <cstddef>
#include <string_view>

namespace vektor {

// Called where a text cannot be converted. It is no constant expression,
// so the conversion, and with it the build, stops there with its name.
void NotWindows1251Cyrillic();

template <std::size_t N>
class Windows1251Text {
 public:
  consteval Windows1251Text(const char8_t (&utf8)[N]) {
    std::size_t i = 0;
    while (i + 1 < N) {
      const unsigned lead = utf8[i];
      if (lead < 0x80) {
        bytes_[size_++] = static_cast<char>(lead);
        i += 1;
        continue;
      }
      if ((lead & 0xE0) != 0xC0 || i + 2 >= N || (utf8[i + 1] & 0xC0) != 0x80) NotWindows1251Cyrillic();
      const unsigned code = (lead & 0x1F) << 6 | (utf8[i + 1] & 0x3F);
      bytes_[size_++] = static_cast<char>(FromCodePoint(code));
      i += 2;
    }
  }

  constexpr std::string_view view() const { return {bytes_, size_}; }
  constexpr std::size_t size() const { return size_; }

 private:
  // А..я occupy C0..FF in order; Ё and ё stand apart.
  static consteval unsigned FromCodePoint(unsigned code) {
    if (code >= 0x410 && code <= 0x44F) return code - 0x410 + 0xC0;
    if (code == 0x401) return 0xA8;
    if (code == 0x451) return 0xB8;
    NotWindows1251Cyrillic();
    return 0;
  }

  char bytes_[N] = {};
  std::size_t size_ = 0;
};

}  // namespace vektor
