// What the fault handler reads of an aarch64 fault: the exception syndrome
// that the kernel leaves in the signal frame, and, from the 32-bit A64
// encoding of the faulting instruction, whether it writes memory and whether
// only a privileged level may execute it. Functions of bytes and encodings
// and nothing else, so that they can be checked on any machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform::aarch64 {

// Bits high..low of an encoding.
constexpr std::uint32_t Field(std::uint32_t instruction, int high, int low) {
  return (instruction >> low) & ((std::uint32_t{1} << (high - low + 1)) - 1);
}

// True for a store of any kind, and for an instruction that reads memory and
// writes it back (compare-and-swap, the atomic operations, memory copy and
// set), whose access counts as a write; false for a load, a prefetch and an
// instruction that is not a load or a store. The load/store group is told by
// bits 29:28; within it bit 22 is the load bit L, or the low bit of opc.
constexpr bool WritesMemory(std::uint32_t instruction) {
  if (Field(instruction, 27, 27) != 1 || Field(instruction, 25, 25) != 0) return false;
  const bool vector = Field(instruction, 26, 26) != 0;
  const bool load = Field(instruction, 22, 22) != 0;
  const bool bit21 = Field(instruction, 21, 21) != 0;
  switch (Field(instruction, 29, 28)) {
    case 0b00:  // exclusive and ordered accesses, compare-and-swap; vector structures
      if (!vector && bit21 && (Field(instruction, 23, 23) != 0 || Field(instruction, 31, 31) == 0)) return true;
      return !load;
    case 0b01:
      if (Field(instruction, 24, 24) == 0) return false;  // loads and prefetches of a literal
      if (Field(instruction, 31, 24) == 0xD9 && bit21) {  // allocation tags: all stores but LDG, LDGM
        return Field(instruction, 11, 10) != 0 || !load;
      }
      if (Field(instruction, 11, 10) == 0b01) return true;  // memory copy and set
      return Field(instruction, 23, 22) == 0;               // ordered accesses, unscaled offset
    case 0b10: return !load;                                // pairs
    default:                                                // single registers
      if (vector) return !load;
      if (Field(instruction, 24, 24) == 0 && bit21) {
        if (Field(instruction, 11, 10) == 0b00) {  // atomic operations, and LDAPR among them
          return Field(instruction, 15, 12) != 0b1100;
        }
        if (Field(instruction, 10, 10) != 0) return false;  // loads with pointer authentication
      }
      return Field(instruction, 23, 22) == 0;  // opc 00 stores; the others load or prefetch
  }
}

// True for an instruction that is undefined at the unprivileged level because
// it belongs to a higher one: a system register access or system instruction
// (MRS, MSR, SYS, SYSL) whose op1 is not 3, the value that opens it to the
// unprivileged level; a hypervisor or secure monitor call; an exception return.
constexpr bool IsPrivileged(std::uint32_t instruction) {
  if (Field(instruction, 31, 22) == 0b1101010100 && Field(instruction, 20, 19) != 0) {
    return Field(instruction, 18, 16) != 3;
  }
  const std::uint32_t call = instruction & 0xFFE0001F;        // the exception-generating form without imm16
  if (call == 0xD4000002 || call == 0xD4000003) return true;  // HVC, SMC
  return instruction == 0xD69F03E0 || instruction == 0xD69F0BFF || instruction == 0xD69F0FFF ||
         instruction == 0xD6BF03E0;  // ERET, ERETAA, ERETAB, DRPS
}

// The exception syndrome of a fault, from the reserved area at the end of
// the signal frame's machine context: a list of records, each headed by a
// 32-bit magic number and a 32-bit size that counts the head, ended by a
// record of magic 0. The kernel adds the syndrome's record, magic "ESR" 1,
// for a fault on a data access; false when there is none, as under an
// emulator, or when the list is not well formed.
constexpr std::uint32_t kSyndromeMagic = 0x45535201;

inline bool FindSyndrome(const unsigned char* area, std::size_t size, std::uint64_t* syndrome) {
  struct Head {
    std::uint32_t magic;
    std::uint32_t size;
  };
  std::size_t at = 0;
  // Invariant: the records before `at` are whole and are not the syndrome.
  while (size - at >= sizeof(Head)) {
    Head head;
    std::memcpy(&head, area + at, sizeof head);
    if (head.magic == 0 || head.size < sizeof head || head.size > size - at) return false;
    if (head.magic == kSyndromeMagic) {
      if (head.size < sizeof head + sizeof *syndrome) return false;
      std::memcpy(syndrome, area + at + sizeof head, sizeof *syndrome);
      return true;
    }
    at += head.size;
  }
  return false;
}

// Whether a syndrome is that of a write: the exception class in bits 31:26,
// 0x24 or 0x25 for a data abort, and for one of those the write bit WnR,
// bit 6.
constexpr bool SyndromeIsWrite(std::uint64_t syndrome) {
  const std::uint64_t exception_class = syndrome >> 26 & 0x3F;
  return (exception_class == 0x24 || exception_class == 0x25) && (syndrome & (1U << 6)) != 0;
}

}  // namespace platform::aarch64
