// Messages made from a format and arguments, into a fixed buffer.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace failures {

// One argument of a format: a text, a signed integer or an unsigned one
// (for %x and %p). The conversion in the format says which field is read.
struct FormatArg {
  FormatArg(std::string_view text) : text(text) {}
  // A text in an array of its own, such as a module's name: up to its first
  // zero byte, or the whole array.
  template <std::size_t Size>
  FormatArg(const char (&text)[Size]) : text(text, LengthIn(text, Size)) {}
  // Any integer type, so that an address converts wherever std::uintptr_t
  // is a type of its own, as on 32-bit targets.
  template <std::signed_integral Integer>
  FormatArg(Integer value) : signed_value(value) {}
  template <std::unsigned_integral Integer>
  FormatArg(Integer value) : unsigned_value(value) {}

  std::string_view text;
  std::int64_t signed_value = 0;
  std::uint64_t unsigned_value = 0;

 private:
  static std::size_t LengthIn(const char* text, std::size_t size) {
    const void* zero = std::memchr(text, '\0', size);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text) : size;
  }
};

// Fills `format` with `args` in order into `out`, cut at `capacity` bytes;
// returns the length. %s is a text, %d a signed decimal, %x upper-case
// hexadecimal without leading zeros, %p upper-case hexadecimal of at least 8
// digits (an address or an offset; an address above 32 bits is written
// whole), %% a percent sign. No terminating zero.
std::size_t FormatText(char* out, std::size_t capacity, std::string_view format, std::initializer_list<FormatArg> args);

}  // namespace failures
