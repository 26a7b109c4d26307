// What the fault handler reads of a 32-bit ARM fault where the kernel left
// no fault status in the signal frame, as under an emulator: whether the
// faulting instruction writes memory, from its A32 or T32 encoding.
// Functions of encodings and nothing else, so that they can be checked on
// any machine.
#pragma once

#include <cstdint>

namespace platform::arm {

// Bits high..low of an encoding.
constexpr std::uint32_t Field(std::uint32_t encoding, int high, int low) {
  return (encoding >> low) & ((std::uint32_t{1} << (high - low + 1)) - 1);
}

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
// which tells the kind of access in both its 16-bit and 32-bit encodings
// (the 32-bit ones begin with bits 15:11 of 11101, 11110 or 11111).
constexpr bool WritesMemoryT32(std::uint16_t first) {
  if (Field(first, 15, 11) < 0b11101) {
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

}  // namespace platform::arm
