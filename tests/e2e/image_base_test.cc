// The image base of each form of program file, from headers written out
// byte by byte here, and from the programs this build makes.
#include "tests/e2e/image_base.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace e2e {
namespace {

// `value` as `size` little-endian bytes at `at` of `file`, which grows to
// hold them.
void Put(std::string& file, std::size_t at, int size, std::uint64_t value) {
  if (file.size() < at + size) file.resize(at + size, '\0');
  for (int i = 0; i < size; ++i) file[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A PE file whose headers start at 0x80, with the optional header's magic
// and the image base at the place that magic gives it.
std::string Pe(std::uint16_t magic, std::uint64_t image_base) {
  std::string file = "MZ";
  Put(file, 0x3C, 4, 0x80);
  file.resize(0x80);
  file += std::string("PE\0\0", 4);
  Put(file, 0x80 + 24, 2, magic);
  if (magic == 0x10B) Put(file, 0x80 + 24 + 28, 4, image_base);
  if (magic == 0x20B) Put(file, 0x80 + 24 + 24, 8, image_base);
  return file;
}

// A 32-bit little-endian ELF file with the program headers at 52: a
// PT_PHDR first, at another address, then the PT_LOAD at `load`.
std::string Elf32(std::uint32_t load) {
  std::string file = "\177ELF";
  file += '\1';  // 32-bit
  file += '\1';  // little-endian
  Put(file, 28, 4, 52);
  Put(file, 42, 2, 32);
  Put(file, 44, 2, 2);
  Put(file, 52, 4, 6);  // PT_PHDR
  Put(file, 52 + 8, 4, load + 52);
  Put(file, 84, 4, 1);  // PT_LOAD
  Put(file, 84 + 8, 4, load);
  return file;
}

// A 64-bit big-endian ELF file with one PT_LOAD, at 0x10000000.
std::string Elf64BigEndian() {
  std::string file = "\177ELF";
  file += '\2';  // 64-bit
  file += '\2';  // big-endian
  file.resize(120, '\0');
  file[39] = 64;  // e_phoff
  file[55] = 56;  // e_phentsize
  file[57] = 1;   // e_phnum
  file[67] = 1;   // PT_LOAD
  file[64 + 16 + 4] = 0x10;
  return file;
}

TEST(ImageBase, OfEachForm) {
  struct Case {
    const char* name;
    std::string file;
    std::optional<std::uint64_t> base;
  };
  const Case cases[] = {
      {"PE32", Pe(0x10B, 0x400000), 0x400000},
      {"PE32+", Pe(0x20B, 0x140000000), 0x140000000},
      {"PE of an unknown optional header", Pe(0x107, 0x400000), std::nullopt},
      {"PE cut short before its signature", Pe(0x10B, 0x400000).substr(0, 0x82), std::nullopt},
      {"ELF32 at a fixed address, past a PT_PHDR", Elf32(0x8048000), 0x8048000},
      {"ELF32, position-independent", Elf32(0), 0},
      {"ELF32 cut short in its program headers", Elf32(0x8048000).substr(0, 90), std::nullopt},
      {"ELF64, big-endian", Elf64BigEndian(), 0x10000000},
      {"a script", "#!/bin/sh\nexit 0\n", std::nullopt},
      {"empty", "", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ImageBaseOf(c.file), c.base) << c.name;
  }
}

// The linker's own output: the position-independent program starts at 0,
// the fixed-address one where the linker places a program by default on
// x86-64 and aarch64.
TEST(ImageBase, OfThisBuildsPrograms) {
  EXPECT_EQ(ImageBaseOfFile(VEKTOR_PROGRAM), 0u) << VEKTOR_PROGRAM;
  EXPECT_EQ(ImageBaseOfFile(VEKTOR_FIXED_PROGRAM), 0x400000u) << VEKTOR_FIXED_PROGRAM;
  EXPECT_EQ(ImageBaseOfFile("/nonexistent/vektor"), std::nullopt);
}

}  // namespace
}  // namespace e2e
