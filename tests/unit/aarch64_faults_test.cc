// What the fault handler reads of an aarch64 fault: the syndrome in a
// signal frame laid out as the kernel lays it, and the instruction classes
// of an encoding. The encodings are the assembler's, for the instruction
// written beside each.
#include "platform/aarch64_faults.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform::aarch64 {
namespace {

struct Encoding {
  std::uint32_t word;
  const char* instruction;
  bool expected;
};

TEST(Aarch64Faults, WritesMemory) {
  const Encoding cases[] = {
      // Stores of every addressing form, size and register file.
      {0xf9000020, "str x0, [x1]", true},
      {0x39000c20, "strb w0, [x1, #3]", true},
      {0x78226820, "strh w0, [x1, x2]", true},
      {0xb81fc020, "stur w0, [x1, #-4]", true},
      {0xf81f0fe0, "str x0, [sp, #-16]!", true},
      {0xf8008420, "str x0, [x1], #8", true},
      {0xf8000820, "sttr x0, [x1]", true},
      {0x3d800020, "str q0, [x1]", true},
      {0xfd000420, "str d0, [x1, #8]", true},
      {0xa9be7bfd, "stp x29, x30, [sp, #-32]!", true},
      {0xad000420, "stp q0, q1, [x1]", true},
      {0xa8000420, "stnp x0, x1, [x1]", true},
      {0xc8027c20, "stxr w2, x0, [x1]", true},
      {0xc8228c20, "stlxp w2, x0, x3, [x1]", true},
      {0xc89ffc20, "stlr x0, [x1]", true},
      {0x19000020, "stlurb w0, [x1]", true},
      {0x4c007020, "st1 {v0.16b}, [x1]", true},
      {0x0dbf9020, "st2 {v0.s, v1.s}[1], [x1], #8", true},
      {0xd9200820, "stg x0, [x1]", true},
      {0x69000820, "stgp x0, x2, [x1]", true},
      // Reads that write back.
      {0xc8a07c22, "cas x0, x2, [x1]", true},
      {0x4860fc82, "caspal x0, x1, x2, x3, [x4]", true},
      {0xf8200022, "ldadd x0, x2, [x1]", true},
      {0xb8208022, "swp w0, w2, [x1]", true},
      {0xb820003f, "stadd w0, [x1]", true},
      {0x19010440, "cpyfp [x0]!, [x1]!, x2!", true},
      {0x19c20420, "setp [x0]!, x1!, x2", true},
      // Loads and prefetches.
      {0xf9400020, "ldr x0, [x1]", false},
      {0x39400c20, "ldrb w0, [x1, #3]", false},
      {0x78a27820, "ldrsh x0, [x1, x2, lsl #1]", false},
      {0xb89fc020, "ldursw x0, [x1, #-4]", false},
      {0xb8400820, "ldtr w0, [x1]", false},
      {0xf84107e0, "ldr x0, [sp], #16", false},
      {0x3dc00020, "ldr q0, [x1]", false},
      {0xbc626820, "ldr s0, [x1, x2]", false},
      {0x58000000, "ldr x0, <literal>", false},
      {0x98000000, "ldrsw x0, <literal>", false},
      {0xf9800020, "prfm pldl1keep, [x1]", false},
      {0xd8000000, "prfm pldl1keep, <literal>", false},
      {0xa8c27bfd, "ldp x29, x30, [sp], #32", false},
      {0x69400820, "ldpsw x0, x2, [x1]", false},
      {0xac400420, "ldnp q0, q1, [x1]", false},
      {0xc85f7c20, "ldxr x0, [x1]", false},
      {0xc87f8820, "ldaxp x0, x2, [x1]", false},
      {0x88dffc20, "ldar w0, [x1]", false},
      {0xf8bfc020, "ldapr x0, [x1]", false},
      {0x59400020, "ldapurh w0, [x1]", false},
      {0x4c40a020, "ld1 {v0.16b, v1.16b}, [x1]", false},
      {0x4d40c820, "ld1r {v0.4s}, [x1]", false},
      {0x0d602c20, "ld4 {v0.b-v3.b}[3], [x1]", false},
      {0xf8200420, "ldraa x0, [x1]", false},
      {0xf8a01c20, "ldrab x0, [x1, #8]!", false},
      {0xd9600020, "ldg x0, [x1]", false},
      // Not a load or a store.
      {0x8b020020, "add x0, x1, x2", false},
      {0x14000000, "b .", false},
  };
  for (const Encoding& c : cases) EXPECT_EQ(WritesMemory(c.word), c.expected) << c.instruction;
}

TEST(Aarch64Faults, IsPrivileged) {
  const Encoding cases[] = {
      {0xd5381000, "mrs x0, sctlr_el1", true},
      {0xd5181000, "msr sctlr_el1, x0", true},
      {0xd5390000, "mrs x0, ccsidr_el1", true},
      {0xd53cc000, "mrs x0, vbar_el2", true},
      {0xd5300240, "mrs x0, mdscr_el1", true},
      {0xd5087640, "dc isw, x0", true},
      {0xd508871f, "tlbi vmalle1", true},
      {0xd5087800, "at s1e1r, x0", true},
      {0xd4000022, "hvc #1", true},
      {0xd4000003, "smc #0", true},
      {0xd69f03e0, "eret", true},
      // Open to the unprivileged level, or no system instruction at all.
      {0xd53bd040, "mrs x0, tpidr_el0", false},
      {0xd51b4400, "msr fpcr, x0", false},
      {0xd53b4200, "mrs x0, nzcv", false},
      {0xd50b7420, "dc zva, x0", false},
      {0xd50b7520, "ic ivau, x0", false},
      {0xd4000001, "svc #0", false},
      {0xd50342df, "msr daifset, #2", false},  // the kernel's choice, not the level's
      {0xd503201f, "nop", false},
      {0xd5033bbf, "dmb ish", false},
      {0x00000000, "udf #0", false},
      {0xd4200000, "brk #0", false},
  };
  for (const Encoding& c : cases) EXPECT_EQ(IsPrivileged(c.word), c.expected) << c.instruction;
}

TEST(Aarch64Faults, SyndromeIsWrite) {
  constexpr std::uint64_t kWnR = 1 << 6;
  EXPECT_TRUE(SyndromeIsWrite(std::uint64_t{0x24} << 26 | kWnR | 0x07));   // data abort, lower level
  EXPECT_TRUE(SyndromeIsWrite(std::uint64_t{0x25} << 26 | kWnR));          // data abort, same level
  EXPECT_FALSE(SyndromeIsWrite(std::uint64_t{0x24} << 26 | 0x07));         // a read
  EXPECT_FALSE(SyndromeIsWrite(std::uint64_t{0x20} << 26 | kWnR | 0x07));  // an instruction fetch
}

// The reserved area of a signal frame, built record by record.
class Frame {
 public:
  // A record: its magic number, its size with the head, and its first 8
  // bytes of content.
  Frame& Record(std::uint32_t magic, std::uint32_t size, std::uint64_t content = 0) {
    const std::size_t at = bytes_.size();
    bytes_.resize(at + (size > 16 ? size : 16));
    std::memcpy(&bytes_[at], &magic, 4);
    std::memcpy(&bytes_[at + 4], &size, 4);
    std::memcpy(&bytes_[at + 8], &content, 8);
    return *this;
  }
  // Ends the area after its first `size` bytes.
  Frame& Cut(std::size_t size) {
    bytes_.resize(size);
    return *this;
  }
  bool Find(std::uint64_t* syndrome) const { return FindSyndrome(bytes_.data(), bytes_.size(), syndrome); }

 private:
  std::vector<unsigned char> bytes_;
};

constexpr std::uint32_t kFloatingPointMagic = 0x46508001;  // the vector registers, 528 bytes
constexpr std::uint32_t kEsrMagic = 0x45535201;

TEST(Aarch64Faults, SyndromeFollowsTheRecordsBeforeIt) {
  std::uint64_t syndrome = 0;
  EXPECT_TRUE(Frame().Record(kFloatingPointMagic, 528).Record(kEsrMagic, 16, 0x92000047).Record(0, 0).Find(&syndrome));
  EXPECT_EQ(syndrome, 0x92000047U);
  EXPECT_TRUE(Frame().Record(kEsrMagic, 16, 0x9200000F).Find(&syndrome));
  EXPECT_EQ(syndrome, 0x9200000FU);
}

TEST(Aarch64Faults, NoSyndromeWhereTheListEndsOrIsBroken) {
  std::uint64_t syndrome = 0;
  // The list of a frame that an emulator made, with no syndrome.
  EXPECT_FALSE(Frame().Record(kFloatingPointMagic, 528).Record(0x54504902, 16).Record(0, 0).Find(&syndrome));
  // A syndrome after the end of the list does not count.
  EXPECT_FALSE(Frame().Record(0, 0).Record(kEsrMagic, 16, 1).Find(&syndrome));
  // A record whose size is too small to step over, or runs past the area.
  EXPECT_FALSE(Frame().Record(kFloatingPointMagic, 4).Record(kEsrMagic, 16, 1).Find(&syndrome));
  EXPECT_FALSE(Frame().Record(kFloatingPointMagic, 528).Record(kEsrMagic, 16, 1).Cut(520).Find(&syndrome));
  // A syndrome's record too short to hold one.
  EXPECT_FALSE(Frame().Record(kEsrMagic, 12).Find(&syndrome));
  EXPECT_FALSE(Frame().Find(&syndrome));
}

}  // namespace
}  // namespace platform::aarch64
