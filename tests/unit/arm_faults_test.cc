// What the fault handler reads of a 32-bit ARM fault from the faulting
// instruction: whether it writes memory, and whether it is privileged. The
// encodings are the assembler's, for the instruction written beside each.
#include "platform/arm_faults.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform::arm {
namespace {

// One row of the two memory-write tables. Both instruction sets share the struct: an A32 row fills
// all 32 bits of the word, a T32 row only the low 16.
struct Encoding {
  std::uint32_t word;
  // Printed when a row fails, so that the failure names the instruction and not just two booleans.
  const char* instruction;
  // True only for a store to memory. A load is false even where it writes its base register back,
  // as pop does.
  bool expected;
};

// Pairs stores with loads that differ from them in very few bits, then adds encodings that lie
// close to the stores but access no memory, so that a decoder that tests too few bits fails on
// some row.
TEST(ArmFaults, WritesMemoryA32) {
  // No single bit decides. str 0xe5810000 and ldr 0xe5910000 differ in bit 20, which is set for
  // the load; but strd 0xe1c120f8 and ldrd 0xe1c120d8 both have bit 20 clear and differ in bit 5.
  // mul 0xe0000291 has bit 20 clear as well and stores nothing.
  const Encoding cases[] = {
      // Stores of every addressing form and size, and a swap.
      {0xe5810000, "str r0, [r1]", true},
      {0xe5c10003, "strb r0, [r1, #3]", true},
      {0xe18100b2, "strh r0, [r1, r2]", true},
      {0xe1c120f8, "strd r2, r3, [r1, #8]", true},
      {0xe52d0004, "str r0, [sp, #-4]!", true},
      {0xe4a10004, "strt r0, [r1], #4", true},
      {0x17810102, "strne r0, [r1, r2, lsl #2]", true},
      {0xe92d4010, "push {r4, lr}", true},
      {0xe8800006, "stm r0, {r1, r2}", true},
      {0xe1812f90, "strex r2, r0, [r1]", true},
      {0xe1a12f94, "strexd r2, r4, r5, [r1]", true},
      {0xe1c12f90, "strexb r2, r0, [r1]", true},
      {0xe1020091, "swp r0, r1, [r2]", true},
      {0xed810b02, "vstr d0, [r1, #8]", true},
      {0xed2d8b04, "vpush {d8-d9}", true},
      {0xf401070f, "vst1.8 {d0}, [r1]", true},
      {0xed821500, "stc p5, c1, [r2]", true},
      {0xf96d0513, "srsdb sp!, #19", true},
      // Loads and preloads.
      {0xe5910000, "ldr r0, [r1]", false},
      {0xe5d10003, "ldrb r0, [r1, #3]", false},
      {0xe19100b2, "ldrh r0, [r1, r2]", false},
      {0xe1d100d0, "ldrsb r0, [r1]", false},
      {0xe1d100f0, "ldrsh r0, [r1]", false},
      {0xe1c120d8, "ldrd r2, r3, [r1, #8]", false},
      {0xe8bd8010, "pop {r4, pc}", false},
      {0xe1910f9f, "ldrex r0, [r1]", false},
      {0xed910b00, "vldr d0, [r1]", false},
      {0xf421070f, "vld1.8 {d0}, [r1]", false},
      {0xecbd8b04, "vpop {d8-d9}", false},
      {0xed921500, "ldc p5, c1, [r2]", false},
      {0xf5d1f000, "pld [r1]", false},
      {0xf8bd0a00, "rfeia sp!", false},
      // Neither: the encodings that share bits with the stores.
      {0xe0000291, "mul r0, r1, r2", false},
      {0xe0203291, "mla r0, r1, r2, r3", false},
      {0xe0810392, "umull r0, r1, r2, r3", false},
      {0xe6ef0071, "uxtb r0, r1", false},
      {0xe6810fb2, "sel r0, r1, r2", false},
      {0xec410f02, "mcrr p15, 0, r0, r1, c2", false},
      {0xec510f02, "mrrc p15, 0, r0, r1, c2", false},
      {0xee110f10, "mrc p15, 0, r0, c1, c0, 0", false},
      {0xe0810002, "add r0, r1, r2", false},
      {0xe3a00010, "mov r0, #16", false},
      {0xeafffffe, "b .", false},
      {0xef000000, "svc #0", false},
      {0xe7f000f0, "udf #0", false},
  };
  // EXPECT carries on after a mismatch, so one run shows each row that fails.
  for (const Encoding& c : cases) {
    EXPECT_EQ(WritesMemoryA32(c.word), c.expected) << c.instruction;
  }
}

// Of a 32-bit encoding, the first halfword alone.
TEST(ArmFaults, WritesMemoryT32) {
  // In most narrow pairs bit 11 marks the load: str 0x6008, ldr 0x6808. ldrsb 0x5688 is a load
  // with that bit clear, so the register-offset forms need more of the opcode. In the wide pairs
  // bit 4 of the first halfword does the same work: str.w 0xf841, ldr.w 0xf851. mcrr 0xec41 has
  // bit 4 clear and still stores nothing.
  const Encoding cases[] = {
      {0x6008, "str r0, [r1]", true},
      {0x70c8, "strb r0, [r1, #3]", true},
      {0x8048, "strh r0, [r1, #2]", true},
      {0x5088, "str r0, [r1, r2]", true},
      {0x5288, "strh r0, [r1, r2]", true},
      {0x9002, "str r0, [sp, #8]", true},
      {0xb510, "push {r4, lr}", true},
      {0xc006, "stmia r0!, {r1, r2}", true},
      {0xe9c1, "strd r2, r3, [r1, #8]", true},
      {0xf84d, "str.w r0, [sp, #-4]!", true},
      {0xf841, "str.w r0, [r1, #-4]", true},
      {0xf8a1, "strh.w r0, [r1, #2]", true},
      {0xe92d, "stmdb sp!, {r4, lr}", true},
      {0xe880, "stmia.w r0, {r1, r2}", true},
      {0xe841, "strex r2, r0, [r1]", true},
      {0xe8c1, "strexb r2, r0, [r1]", true},
      {0xed81, "vstr d0, [r1, #8]", true},
      {0xed2d, "vpush {d8-d9}", true},
      {0xf901, "vst1.8 {d0}, [r1]", true},
      {0x6808, "ldr r0, [r1]", false},
      {0x78c8, "ldrb r0, [r1, #3]", false},
      {0x5a88, "ldrh r0, [r1, r2]", false},
      {0x5688, "ldrsb r0, [r1, r2]", false},
      {0x9802, "ldr r0, [sp, #8]", false},
      {0x4802, "ldr r0, [pc, #8]", false},
      {0xbd10, "pop {r4, pc}", false},
      {0xc806, "ldmia r0!, {r1, r2}", false},
      {0xf991, "ldrsb.w r0, [r1]", false},
      {0xf9b1, "ldrsh.w r0, [r1]", false},
      {0xf851, "ldr.w r0, [r1, #-4]", false},
      {0xe9d1, "ldrd r2, r3, [r1, #8]", false},
      {0xe8bd, "ldmia.w sp!, {r4, pc}", false},
      {0xe851, "ldrex r0, [r1]", false},
      {0xe8d0, "tbb [r0, r1]", false},
      {0xed91, "vldr d0, [r1]", false},
      {0xf921, "vld1.8 {d0}, [r1]", false},
      {0xecbd, "vpop {d8-d9}", false},
      {0xf891, "pld [r1]", false},
      {0xb2c8, "uxtb r0, r1", false},
      {0xbf00, "nop", false},
      {0x1888, "adds r0, r1, r2", false},
      {0xe7fe, "b.n .", false},
      {0xdf00, "svc #0", false},
      {0xde00, "udf #0", false},
      {0xfb01, "mul.w r0, r1, r2", false},
      {0xfaa1, "sel r0, r1, r2", false},
      {0xeb01, "add.w r0, r1, r2", false},
      {0xf04f, "mov.w r0, #16", false},
      {0xec41, "mcrr p15, 0, r0, r1, c2", false},
      {0xec51, "mrrc p15, 0, r0, r1, c2", false},
      {0xee11, "mrc p15, 0, r0, c1, c0, 0", false},
  };
  for (const Encoding& c : cases) {
    // The cast loses nothing as long as each row of this table fits in 16 bits; a full 32-bit
    // encoding entered here would be tested by its second halfword instead of its first.
    EXPECT_EQ(WritesMemoryT32(static_cast<std::uint16_t>(c.word)), c.expected) << c.instruction;
  }
}

// In A32 and in T32, whose 32-bit form is given as its first halfword
// followed by its second.
TEST(ArmFaults, IsPrivileged) {
  // One instruction in both instruction sets, with a single expected answer that both decoders
  // must give.
  struct Case {
    std::uint32_t a32;
    std::uint32_t t32;
    const char* instruction;
    bool expected;
  };
  // The coprocessor rows have the same number in both columns, because the A32 condition "always"
  // is the 0xe that also begins the T32 form. For mrc and mcr the coprocessor is in bits 11-8 and
  // its main register in bits 19-16: 0xee110f10 gives 15 and c1, 0xee1d0f70 gives 15 and c13. For
  // mrrc and mcrr the register is in bits 3-0 instead, so 0xec510f02 names c2 and 0xec510f1e names
  // c14.
  const Case cases[] = {
      // The kernel's registers of coprocessor 15.
      {0xee110f10, 0xee110f10, "mrc p15, 0, r0, c1, c0, 0 (SCTLR)", true},
      {0xee010f10, 0xee010f10, "mcr p15, 0, r0, c1, c0, 0", true},
      {0xee100f10, 0xee100f10, "mrc p15, 0, r0, c0, c0, 0 (MIDR)", true},
      {0xee020f10, 0xee020f10, "mcr p15, 0, r0, c2, c0, 0 (TTBR0)", true},
      {0xee080f17, 0xee080f17, "mcr p15, 0, r0, c8, c7, 0 (TLBIALL)", true},
      {0xec510f02, 0xec510f02, "mrrc p15, 0, r0, r1, c2", true},
      {0xec410f02, 0xec410f02, "mcrr p15, 0, r0, r1, c2", true},
      // Calls of the higher levels and the return from an exception.
      {0xe160006e, 0xf3de8f00, "eret", true},
      {0xe1400071, 0xf7e08001, "hvc #1", true},
      {0xe1600070, 0xf7f08000, "smc #0", true},
      // The registers of coprocessor 15 that are or may be open to a program.
      {0xee1d0f70, 0xee1d0f70, "mrc p15, 0, r0, c13, c0, 3 (TPIDRURO)", false},
      {0xee1d0f50, 0xee1d0f50, "mrc p15, 0, r0, c13, c0, 2 (TPIDRURW)", false},
      {0xee0d0f50, 0xee0d0f50, "mcr p15, 0, r0, c13, c0, 2", false},
      {0xee070fba, 0xee070fba, "mcr p15, 0, r0, c7, c10, 5 (CP15DMB)", false},
      {0xee070f95, 0xee070f95, "mcr p15, 0, r0, c7, c5, 4 (CP15ISB)", false},
      {0xee1e0f10, 0xee1e0f10, "mrc p15, 0, r0, c14, c0, 0 (CNTFRQ)", false},
      {0xec510f1e, 0xec510f1e, "mrrc p15, 1, r0, r1, c14 (CNTVCT)", false},
      {0xee190f1d, 0xee190f1d, "mrc p15, 0, r0, c9, c13, 0 (PMCCNTR)", false},
      // Other coprocessors, and instructions that are no such access.
      {0xee100e11, 0xee100e11, "mrc p14, 0, r0, c0, c1, 0", false},
      {0xeef10a10, 0xeef10a10, "vmrs r0, fpscr", false},
      {0xe7f000f0, 0xf7f0a000, "udf #0 (and udf.w #0)", false},
      {0xe1a00001, 0xea4f0001, "mov r0, r1 (and mov.w r0, r1)", false},
      {0xef000000, 0xf000b800, "svc #0 (and b.w .+4)", false},
  };
  // Both sets share the instruction's text, so the messages begin with A32 or T32 to tell which
  // decoder failed.
  for (const Case& c : cases) {
    EXPECT_EQ(IsPrivilegedA32(c.a32), c.expected) << "A32 " << c.instruction;
    // The high half is the halfword that comes first in the instruction stream: 0xf3de8f00 splits
    // into 0xf3de and 0x8f00.
    const auto first = static_cast<std::uint16_t>(c.t32 >> 16);
    // A second halfword belongs to the instruction only if the first announces a wide one, so this
    // is settled before the pair is decoded. ASSERT leaves the whole test at the first row that
    // fails here, and the rows after it are not run.
    ASSERT_TRUE(IsWideT32(first)) << "T32 " << c.instruction;
    EXPECT_EQ(IsPrivilegedT32(first, static_cast<std::uint16_t>(c.t32)), c.expected) << "T32 " << c.instruction;
  }
}

}  // namespace
}  // namespace platform::arm
