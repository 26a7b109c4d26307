// POSIX backend of the OS seam.
#include <link.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

thread_local constinit std::int32_t last_error = 0;

// Records errno as this thread's last error. A failing call that left errno
// at 0 still reports a failure, as EIO.
bool Fail() {
  last_error = errno != 0 ? errno : EIO;
  return false;
}

bool Fail(std::int32_t error) {
  last_error = error;
  return false;
}

}  // namespace

// The C library's functions that a run calls are bound when first called,
// each at a cost: the signal calls use sigaction alone, and a zero-filled
// signal mask is the empty set, as sigemptyset would make it.
void MarkConsoleProgram() {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
}

Handle GetStdHandle(StdStream stream) {
  int fd = STDIN_FILENO;
  if (stream == StdStream::Output) fd = STDOUT_FILENO;
  if (stream == StdStream::Error) fd = STDERR_FILENO;
  struct stat st {};
  if (fstat(fd, &st) != 0) return InvalidHandle;
  return fd;
}

FileType GetFileType(Handle handle) {
  struct stat st {};
  if (fstat(static_cast<int>(handle), &st) != 0) return FileType::Unknown;
  if (S_ISCHR(st.st_mode)) return FileType::Char;
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return FileType::Disk;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FileType::Pipe;
  return FileType::Unknown;
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t capacity, std::uint32_t* count) {
  *count = 0;
  ssize_t n;
  do {
    n = read(static_cast<int>(handle), buffer, capacity);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail();
  *count = static_cast<std::uint32_t>(n);
  return true;
}

bool WriteFile(Handle handle, const void* bytes, std::uint32_t count) {
  const char* p = static_cast<const char*>(bytes);
  // Invariant: the bytes before p have been handed over; `count` remain.
  while (count > 0) {
    const ssize_t n = write(static_cast<int>(handle), p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail();
    if (n == 0) return Fail(EIO);  // a write that takes nothing would loop forever
    p += n;
    count -= static_cast<std::uint32_t>(n);
  }
  return true;
}

bool CloseHandle(Handle handle) {
  if (close(static_cast<int>(handle)) == 0) return true;
  return Fail();
}

std::int32_t GetLastError() { return last_error; }

// A pipe whose writer has gone reads as end of file on POSIX; a socket whose
// peer went away mid-stream fails with ECONNRESET instead.
bool IsBrokenPipe(std::int32_t error) { return error == ECONNRESET; }

bool SetConsoleCP(std::uint32_t) { return false; }
bool SetConsoleOutputCP(std::uint32_t) { return false; }

void ExitProcess(std::int32_t code) { _exit(code); }

void AnsiToOem(char*, std::uint32_t) {}

namespace {

// Copies the part of `path` after its last '/' into `name`.
void CopyFileName(const char* path, char (&name)[sizeof ModuleInfo::name]) {
  const char* slash = std::strrchr(path, '/');
  const char* file = slash != nullptr ? slash + 1 : path;
  std::size_t length = std::strlen(file);
  if (length >= sizeof name) length = sizeof name - 1;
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
  search->module->base = lowest & ~static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE) - 1);
  // The executable itself has no name in the loader's list.
  if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
    CopyFileName(info->dlpi_name, search->module->name);
    return 1;
  }
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  path[length > 0 ? length : 0] = '\0';
  CopyFileName(path, search->module->name);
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

namespace {

constinit FaultHandler fault_handler = nullptr;
constexpr int kFaultSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGTRAP};
// The faults are handled on this stack, so that a stack overflow can be.
alignas(16) constinit char alternate_stack[64 * 1024];

// A fault this close to the stack pointer is the stack running into its
// guard: a call's return address or a new frame's first store.
constexpr std::uintptr_t kStackGuardReach = std::uintptr_t{64} * 1024;

// Several x87 exceptions at once, or one the kernel could not tell.
constexpr std::uint32_t kFloatMultipleFaults = 0xC00002B4;

std::uint32_t FloatingPointCode(int si_code) {
  switch (si_code) {
    case FPE_INTDIV: return fault_code::IntegerDivideByZero;
    case FPE_INTOVF: return fault_code::IntegerOverflow;
    case FPE_FLTDIV: return fault_code::FloatDivideByZero;
    case FPE_FLTOVF: return fault_code::FloatOverflow;
    case FPE_FLTUND: return fault_code::FloatUnderflow;
    case FPE_FLTRES: return fault_code::FloatInexactResult;
    case FPE_FLTINV: return fault_code::FloatInvalidOperation;
    case FPE_FLTSUB: return fault_code::ArrayBoundsExceeded;
    default: return kFloatMultipleFaults;
  }
}

// The machine state at the fault, where the architecture is known here.
struct Registers {
  std::uintptr_t instruction = 0;
  std::uintptr_t stack = 0;
  bool write = false;  // the faulting access was a write
};

Registers ReadRegisters(const void* context) {
  Registers r;
#if defined(__x86_64__)
  const auto* uc = static_cast<const ucontext_t*>(context);
  r.instruction = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  r.stack = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
  r.write = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;  // page-fault error code: W bit
#else
  (void)context;
#endif
  return r;
}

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

FaultRecord Describe(int signal, const siginfo_t* info, const void* context) {
  const Registers registers = ReadRegisters(context);
  FaultRecord record;
  record.address = info->si_addr;
  switch (signal) {
    case SIGFPE: record.code = FloatingPointCode(info->si_code); break;
    case SIGILL:
      record.code = info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? fault_code::PrivilegedInstruction
                                                                               : fault_code::IllegalInstruction;
      break;
    case SIGTRAP:
      record.code = fault_code::Breakpoint;
      record.address = reinterpret_cast<const void*>(registers.instruction);
      break;
    default: {  // SIGSEGV, SIGBUS
      record.address = reinterpret_cast<const void*>(registers.instruction);
      const auto data = reinterpret_cast<std::uintptr_t>(info->si_addr);
      const std::uintptr_t distance = data > registers.stack ? data - registers.stack : registers.stack - data;
      if (info->si_code == SI_KERNEL && IsPrivilegedInstruction(registers.instruction)) {
        record.code = fault_code::PrivilegedInstruction;
      } else if (signal == SIGSEGV && registers.stack != 0 && distance < kStackGuardReach) {
        record.code = fault_code::StackOverflow;  // the stack ran into its guard
      } else {
        record.code = fault_code::AccessViolation;
        record.parameter_count = 2;
        record.parameters[0] = registers.write ? 1 : 0;
        record.parameters[1] = data;
      }
    }
  }
  return record;
}

void SetDefaultAction(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
}

void OnFault(int signal, siginfo_t* info, void* context) {
  const FaultRecord record = Describe(signal, info, context);
  if (fault_handler != nullptr) fault_handler(record);
  // Not handled: the default action ends the process when the handler
  // returns and the signal, blocked until then, is delivered again.
  SetDefaultAction(signal);
  raise(signal);
}

}  // namespace

void InstallFaultHandler(FaultHandler handler) {
  fault_handler = handler;
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (const int signal : kFaultSignals) sigaction(signal, &action, nullptr);
}

// The signal handler stays: with no fault handler it gives each fault the
// default action, so that removing costs no system call.
void RemoveFaultHandler() { fault_handler = nullptr; }

// Not handled: the default action of SIGFPE, as for the processor's own
// fault, which is never blocked either.
void DeliverFault(const FaultRecord& record) {
  if (fault_handler != nullptr) fault_handler(record);
  SetDefaultAction(SIGFPE);
  sigset_t fpe;
  sigemptyset(&fpe);
  sigaddset(&fpe, SIGFPE);
  sigprocmask(SIG_UNBLOCK, &fpe, nullptr);
  raise(SIGFPE);
  _exit(128 + SIGFPE);  // not reached: the signal ends the process
}

}  // namespace platform
