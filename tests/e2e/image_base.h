// The address that a program's file asks its image to be loaded at, read
// from the file itself: a failure report counts its offset from the start
// of the loaded image, and the symbol table counts from this address.
//   - a PE file (Windows): the optional header's ImageBase, 32- or 64-bit;
//   - an ELF file: the address of its first PT_LOAD segment, 0 for a
//     position-independent program; 32- or 64-bit, of either byte order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace e2e {

// Nothing where `file` holds neither form, or is cut short.
std::optional<std::uint64_t> ImageBaseOf(std::string_view file);
// The same for the file at `path`; nothing where it cannot be read.
std::optional<std::uint64_t> ImageBaseOfFile(const std::string& path);

}  // namespace e2e
