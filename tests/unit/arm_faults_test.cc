// What the fault handler reads of a 32-bit ARM fault whose frame holds no
// fault status: whether the instruction writes memory. The encodings are
// the assembler's, for the instruction written beside each.
#include "platform/arm_faults.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace platform::arm {
namespace {

struct Encoding {
  std::uint32_t word;
  const char* instruction;
  bool expected;
};

TEST(ArmFaults, WritesMemoryA32) {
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
  for (const Encoding& c : cases) {
    EXPECT_EQ(WritesMemoryA32(c.word), c.expected) << c.instruction;
  }
}

// Of a 32-bit encoding, the first halfword alone.
TEST(ArmFaults, WritesMemoryT32) {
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
    EXPECT_EQ(WritesMemoryT32(static_cast<std::uint16_t>(c.word)), c.expected) << c.instruction;
  }
}

}  // namespace
}  // namespace platform::arm
