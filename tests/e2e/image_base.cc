/*
 * Finds the address at which a PE or ELF file asks to be loaded. The leading bytes of the file
 * choose the parser, and both parsers read their header fields through one bounds-checked helper,
 * so a truncated file yields nullopt rather than a read past its end.
 */
#include "tests/e2e/image_base.h"

#include <fstream>
#include <iterator>

namespace e2e {
namespace {

// The unsigned little- or big-endian number of `size` bytes at `at`, where
// the file holds them.
std::optional<std::uint64_t> Number(std::string_view file, std::uint64_t at, int size, bool big_endian = false) {
  // The order matters: the unsigned subtraction would wrap if the offset lay beyond the end.
  // Adding size to the offset instead could overflow.
  if (at > file.size() || file.size() - at < static_cast<std::uint64_t>(size)) return std::nullopt;
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) {
    // Takes the most significant byte first: little-endian 0B 01 is read from index 1 down, giving
    // 0x010B.
    const int byte = big_endian ? i : size - 1 - i;
    value = value << 8 | static_cast<unsigned char>(file[at + byte]);
  }
  return value;
}

std::optional<std::uint64_t> PeImageBase(std::string_view file) {
  const std::optional<std::uint64_t> header = Number(file, 0x3C, 4);  // e_lfanew
  // substr throws for a start beyond the end, so the offset is checked first.
  if (!header || *header > file.size() || file.substr(*header, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
  // The optional header follows the signature and the 20-byte file header.
  const std::uint64_t optional = *header + 24;
  const std::optional<std::uint64_t> magic = Number(file, optional, 2);
  // A missing magic equals neither number and falls through to nullopt.
  if (magic == 0x10B) return Number(file, optional + 28, 4);  // PE32
  if (magic == 0x20B) return Number(file, optional + 24, 8);  // PE32+
  return std::nullopt;
}

std::optional<std::uint64_t> ElfImageBase(std::string_view file) {
  if (file.size() < 6) return std::nullopt;
  const bool wide = file[4] == 2;  // ELFCLASS64, else ELFCLASS32
  const bool big = file[5] == 2;   // ELFDATA2MSB, else ELFDATA2LSB
  const int word = wide ? 8 : 4;
  const std::optional<std::uint64_t> table = Number(file, wide ? 32 : 28, word, big);    // e_phoff
  const std::optional<std::uint64_t> entry_size = Number(file, wide ? 54 : 42, 2, big);  // e_phentsize
  const std::optional<std::uint64_t> entries = Number(file, wide ? 56 : 44, 2, big);     // e_phnum
  if (!table || !entry_size || !entries) return std::nullopt;
  constexpr std::uint64_t kLoad = 1;  // PT_LOAD
  for (std::uint64_t i = 0; i < *entries; ++i) {
    const std::uint64_t at = *table + i * *entry_size;
    const std::optional<std::uint64_t> type = Number(file, at, 4, big);
    if (!type) return std::nullopt;
    // The ELF format orders loadable segments by ascending address, so the first one is the
    // lowest. A result of 0 is a valid base, distinct from nullopt.
    if (*type == kLoad) return Number(file, at + (wide ? 16 : 8), word, big);  // p_vaddr
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> ImageBaseOf(std::string_view file) {
  if (file.starts_with("MZ")) return PeImageBase(file);
  if (file.starts_with("\177ELF")) return ElfImageBase(file);
  return std::nullopt;
}

std::optional<std::uint64_t> ImageBaseOfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ImageBaseOf(file);
}

}  // namespace e2e
