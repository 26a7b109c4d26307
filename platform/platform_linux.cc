// Linux part of the POSIX backend of the OS seam: the modules of the process
// as the dynamic loader lists them, and the machine state at a fault as the
// kernel leaves it in the signal frame, on each processor the program is
// built for.
#include <link.h>
#include <sys/auxv.h>
#include <ucontext.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#include "platform/aarch64_faults.h"
#include "platform/arm_faults.h"
#include "platform/platform.h"
#include "platform/posix_backend.h"

namespace platform {
namespace {

// Copies the part of `path` after its last '/' into `name`, cut to fit.
void CopyFileName(const char* path, char (&name)[sizeof ModuleInfo::name]) {
  const char* slash = std::strrchr(path, '/');
  const char* file = slash != nullptr ? slash + 1 : path;
  const std::size_t length = std::min(std::strlen(file), sizeof name - 1);
  std::memcpy(name, file, length);
  name[length] = '\0';
}

struct ModuleSearch {
  std::uintptr_t address;
  ModuleInfo* module;
  bool found;
};

int FindLoadedObject(dl_phdr_info* info, std::size_t, void* data) {
  auto* search = static_cast<ModuleSearch*>(data);
  bool holds = false;
  std::uintptr_t lowest = UINTPTR_MAX;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& segment = info->dlpi_phdr[i];
    if (segment.p_type != PT_LOAD) continue;
    const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
    if (search->address >= start && search->address - start < segment.p_memsz) holds = true;
    if (start < lowest) lowest = start;
  }
  if (!holds) return 0;
  search->found = true;
  search->module->base = lowest & ~static_cast<std::uintptr_t>(getauxval(AT_PAGESZ) - 1);
  // The executable itself has no name in the loader's list. It is the file
  // that the program was started from, as it was named: AT_EXECFN holds
  // the path given to execve, and the dynamic loader, when it was started
  // with the program as its argument, puts the program's path there. The
  // file itself may since have been deleted or replaced, and
  // /proc/self/exe would name the loader.
  const char* name = info->dlpi_name;
  if (name == nullptr || name[0] == '\0') name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  CopyFileName(name != nullptr ? name : "", search->module->name);
  return 1;
}

}  // namespace

bool FindModule(const void* address, ModuleInfo* module) {
  ModuleSearch search{reinterpret_cast<std::uintptr_t>(address), module, false};
  module->name[0] = '\0';
  module->base = 0;
  dl_iterate_phdr(FindLoadedObject, &search);
  return search.found;
}

namespace posix {
namespace {

#if defined(__x86_64__) || defined(__i386__)

// A general-protection fault on one of the instructions that only the
// kernel may execute.
bool IsPrivilegedInstruction(std::uintptr_t instruction) {
  if (instruction == 0) return false;
  const auto* code = reinterpret_cast<const unsigned char*>(instruction);
  const unsigned op = code[0];
  if (op == 0xF4 || op == 0xFA || op == 0xFB) return true;                    // hlt, cli, sti
  if ((op >= 0xE4 && op <= 0xE7) || (op >= 0xEC && op <= 0xEF)) return true;  // in, out
  if (op != 0x0F) return false;
  const unsigned op2 = code[1];
  return op2 == 0x06 || op2 == 0x08 || op2 == 0x09 || (op2 >= 0x20 && op2 <= 0x23) || op2 == 0x30 || op2 == 0x32;
}

// The page-fault error code that the kernel leaves in the frame: its bit 1
// is set for a write.
constexpr unsigned kPageFaultWrite = 2;

#elif defined(__aarch64__)

static_assert(aarch64::kSyndromeMagic == ESR_MAGIC, "the kernel's magic number of the syndrome's record");

std::uint32_t InstructionAt(std::uintptr_t address) {
  std::uint32_t instruction;
  std::memcpy(&instruction, reinterpret_cast<const void*>(address), sizeof instruction);
  return instruction;
}

#elif defined(__arm__)

// The fault status that the kernel leaves in the frame's error code for a
// memory fault: its bit 11, WnR, is set for a write. The status of a fault
// is never 0, so 0 is no status at all, as qemu-user leaves it.
constexpr unsigned long kFaultStatusWrite = 1UL << 11;
// The state bit T of the program status: the T32 instruction set.
constexpr unsigned long kThumbState = 1UL << 5;

template <typename Unit>
Unit CodeAt(std::uintptr_t address) {
  Unit unit;
  std::memcpy(&unit, reinterpret_cast<const void*>(address), sizeof unit);
  return unit;
}

bool InstructionWritesMemory(std::uintptr_t address, bool thumb) {
  if (thumb) return arm::WritesMemoryT32(CodeAt<std::uint16_t>(address));
  return arm::WritesMemoryA32(CodeAt<std::uint32_t>(address));
}

bool InstructionIsPrivileged(std::uintptr_t address, bool thumb) {
  if (!thumb) return arm::IsPrivilegedA32(CodeAt<std::uint32_t>(address));
  const auto first = CodeAt<std::uint16_t>(address);
  return arm::IsWideT32(first) && arm::IsPrivilegedT32(first, CodeAt<std::uint16_t>(address + 2));
}

#endif

}  // namespace

FaultFrame ReadFaultFrame(int signal, const siginfo_t& info, const void* context) {
  FaultFrame frame;
  const mcontext_t& machine = static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
  frame.instruction = static_cast<std::uintptr_t>(machine.gregs[REG_RIP]);
  frame.stack = static_cast<std::uintptr_t>(machine.gregs[REG_RSP]);
  frame.write = (machine.gregs[REG_ERR] & kPageFaultWrite) != 0;
  frame.privileged = signal == SIGSEGV && info.si_code == SI_KERNEL && IsPrivilegedInstruction(frame.instruction);
#elif defined(__i386__)
  frame.instruction = static_cast<std::uintptr_t>(machine.gregs[REG_EIP]);
  frame.stack = static_cast<std::uintptr_t>(machine.gregs[REG_ESP]);
  frame.write = (machine.gregs[REG_ERR] & kPageFaultWrite) != 0;
  frame.privileged = signal == SIGSEGV && info.si_code == SI_KERNEL && IsPrivilegedInstruction(frame.instruction);
#elif defined(__aarch64__)
  frame.instruction = machine.pc;
  frame.stack = machine.sp;
  // Read or Write from the syndrome; without one, from the faulting
  // instruction, unless the fault was on fetching it: a fetch is a read.
  const bool fetched = reinterpret_cast<std::uintptr_t>(info.si_addr) != frame.instruction;
  if (signal == SIGSEGV || signal == SIGBUS) {
    std::uint64_t syndrome = 0;
    const bool found = aarch64::FindSyndrome(machine.__reserved, sizeof machine.__reserved, &syndrome);
    frame.write =
        found ? aarch64::SyndromeIsWrite(syndrome) : fetched && aarch64::WritesMemory(InstructionAt(frame.instruction));
  }
  frame.privileged = signal == SIGILL && aarch64::IsPrivileged(InstructionAt(frame.instruction));
#elif defined(__arm__)
  frame.instruction = machine.arm_pc;
  frame.stack = machine.arm_sp;
  const bool thumb = (machine.arm_cpsr & kThumbState) != 0;
  // Read or Write from the fault status; without one, from the faulting
  // instruction, unless the fault was on fetching it: a fetch is a read.
  if (signal == SIGSEGV || signal == SIGBUS) {
    const bool fetched = reinterpret_cast<std::uintptr_t>(info.si_addr) != frame.instruction;
    frame.write = machine.error_code != 0 ? (machine.error_code & kFaultStatusWrite) != 0
                                          : fetched && InstructionWritesMemory(frame.instruction, thumb);
  }
  frame.privileged = signal == SIGILL && InstructionIsPrivileged(frame.instruction, thumb);
#else
  (void)signal;  // a processor whose frame is not read here: its state is not known
  (void)info;
  (void)machine;
#endif
  return frame;
}

// A signal that was sent (kill, sigqueue, tgkill, a timer) has a code of 0
// or below; the kernel gives the faults it raises codes above 0, SI_KERNEL
// for a general-protection fault or an int3 on x86. A memory error found
// apart from any access of the process, BUS_MCEERR_AO, is the one such code
// that no instruction raised.
bool RaisedByProcessor(int signal, int si_code) {
  if (si_code <= 0) return false;
  return signal != SIGBUS || si_code != BUS_MCEERR_AO;
}

}  // namespace posix
}  // namespace platform
