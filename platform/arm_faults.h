// What the fault handler reads of a 32-bit ARM fault from the faulting
// instruction's A32 or T32 encoding: whether it writes memory, where the
// kernel left no fault status in the signal frame, as under an emulator;
// and whether only a privileged level may execute it. Functions of
// encodings and nothing else, so that they can be checked on any machine.
#pragma once

#include <cstdint>

namespace platform::arm {

// Bits high..low of an encoding.
constexpr std::uint32_t Field(std::uint32_t encoding, int high, int low) {
  return (encoding >> low) & ((std::uint32_t{1} << (high - low + 1)) - 1);
}

// A T32 instruction is 32 bits long when its first halfword begins with
// bits 15:11 of 11101, 11110 or 11111.
constexpr bool IsWideT32(std::uint16_t first) { return Field(first, 15, 11) >= 0b11101; }

// True for a store of any kind in the A32 set, and for a swap, whose access
// counts as a write; false for a load, a preload and an instruction that is
// not a load or a store. In each load/store class bit 20 is the load bit L.
constexpr bool WritesMemoryA32(std::uint32_t instruction) {
  const bool load = Field(instruction, 20, 20) != 0;
  if (Field(instruction, 31, 28) == 0xF) {  // unconditional: structures of the vector unit, SRS, STC2
    if (Field(instruction, 27, 24) == 0b0100) return !load && Field(instruction, 21, 21) == 0;
    if (Field(instruction, 27, 25) == 0b100) return Field(instruction, 22, 22) != 0 && !load;  // SRS, RFE
    if (Field(instruction, 27, 25) == 0b110) return !load && Field(instruction, 24, 21) != 0b0010;
    return false;
  }
  switch (Field(instruction, 27, 25)) {
    case 0b000:
      if (Field(instruction, 7, 4) == 0b1001) {
        if (Field(instruction, 24, 23) == 0b10) return Field(instruction, 21, 20) == 0;  // SWP, SWPB
        return Field(instruction, 24, 23) == 0b11 && !load;                              // STREX and its kin
      }
      if (Field(instruction, 7, 7) == 0 || Field(instruction, 4, 4) == 0) return false;
      // Halfwords and pairs: of the forms without L, op2 01 and 11 store and
      // 10 loads a pair (LDRD).
      return !load && Field(instruction, 6, 5) != 0b10;
    case 0b010: return !load;                                          // single registers, immediate offset
    case 0b011: return Field(instruction, 4, 4) == 0 && !load;         // register offset; bit 4 set: media
    case 0b100: return !load;                                          // multiple registers
    case 0b110: return !load && Field(instruction, 24, 21) != 0b0010;  // coprocessor and VFP; not MCRR
    default: return false;
  }
}

// The same for the T32 set, from the first halfword of the instruction,
// which tells the kind of access in both its 16-bit and 32-bit encodings.
constexpr bool WritesMemoryT32(std::uint16_t first) {
  if (!IsWideT32(first)) {
    const bool load = Field(first, 11, 11) != 0;
    switch (Field(first, 15, 12)) {
      case 0b0101: return Field(first, 11, 9) < 0b011;  // register offset: STR, STRH, STRB
      case 0b0110:
      case 0b0111:
      case 0b1000:
      case 0b1001:
      case 0b1100: return !load;                         // immediate offset, SP-relative, multiple
      case 0b1011: return Field(first, 11, 9) == 0b010;  // PUSH
      default: return false;
    }
  }
  const bool load = Field(first, 4, 4) != 0;
  if (Field(first, 15, 9) == 0b1110100) return !load;                        // multiple, pairs, exclusive
  if (Field(first, 15, 8) == 0xF8) return !load;                             // single registers
  if (Field(first, 15, 8) == 0xF9) return !load && Field(first, 5, 5) == 0;  // structures of the vector unit
  if (Field(first, 15, 13) == 0b111 && Field(first, 11, 9) == 0b110) {       // coprocessor and VFP
    return !load && Field(first, 8, 5) != 0b0010;                            // not MCRR
  }
  return false;
}

// An access to a register of the system control coprocessor, 15, that
// belongs to the kernel's level, from bits 27:0 of the form that the A32
// encoding and the 32-bit T32 one share: MRC and MCR name the register by
// CRn, MRRC and MCRR by CRm. Of the registers, the thread registers (c13)
// and the barrier operations (c7) are open to the unprivileged level, and
// the kernel may open the performance monitors (c9) and the generic timer
// (c14) to it.
constexpr bool IsKernelRegisterAccess(std::uint32_t instruction) {
  if (Field(instruction, 11, 8) != 15) return false;
  if (Field(instruction, 27, 24) == 0b1110 && Field(instruction, 4, 4) != 0) {  // MRC, MCR
    const std::uint32_t crn = Field(instruction, 19, 16);
    return crn != 7 && crn != 9 && crn != 13 && crn != 14;
  }
  if (Field(instruction, 27, 21) == 0b1100010) return Field(instruction, 3, 0) != 14;  // MCRR, MRRC
  return false;
}

// True for an A32 instruction that is undefined at the unprivileged level
// because it belongs to a higher one: an access to a kernel's register of
// coprocessor 15, a hypervisor or secure monitor call, an exception return.
constexpr bool IsPrivilegedA32(std::uint32_t instruction) {
  if (Field(instruction, 31, 28) == 0xF) return false;        // the unconditional space has none of these
  if ((instruction & 0x0FF000F0) == 0x01400070) return true;  // HVC
  if ((instruction & 0x0FFFFFF0) == 0x01600070) return true;  // SMC
  if ((instruction & 0x0FFFFFFF) == 0x0160006E) return true;  // ERET
  return IsKernelRegisterAccess(instruction);
}

// The same for a 32-bit T32 instruction, of halfwords `first` and `second`.
constexpr bool IsPrivilegedT32(std::uint16_t first, std::uint16_t second) {
  if (first == 0xF3DE && second == 0x8F00) return true;                        // ERET, that is SUBS PC, LR, #0
  if ((first & 0xFFE0) == 0xF7E0 && (second & 0xF000) == 0x8000) return true;  // HVC, SMC
  if (Field(first, 15, 12) != 0b1110) return false;
  return IsKernelRegisterAccess(std::uint32_t{first} << 16 | second);
}

}  // namespace platform::arm
