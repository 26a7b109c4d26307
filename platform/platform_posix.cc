// POSIX backend of the OS seam.
#include <link.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/aarch64_faults.h"
#include "platform/platform.h"
#include "platform/windows1251_utf8.h"

namespace platform {
namespace {

// The error of the last failed call: the program calls this seam from its
// main thread alone.
constinit std::int32_t last_error = 0;

// Records errno as the last error. A failing call that left errno at 0
// still reports a failure, as EIO.
bool Fail() {
  last_error = errno != 0 ? errno : EIO;
  return false;
}

bool Fail(std::int32_t error) {
  last_error = error;
  return false;
}

}  // namespace

// Nothing to prepare for the whole process: each standard handle is made
// ready for its own writes when it is taken (GetStdHandle).
void MarkConsoleProgram() {}

namespace {

// The C library's functions that a run calls are bound when first called,
// each at a cost: a zero-filled signal mask is the empty set, as
// sigemptyset would make it.
void Ignore(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_IGN;
  sigaction(signal, &action, nullptr);
}

FileType TypeOf(mode_t mode) {
  if (S_ISCHR(mode)) return FileType::Char;
  if (S_ISREG(mode) || S_ISBLK(mode)) return FileType::Disk;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return FileType::Pipe;
  return FileType::Unknown;
}

// The type of each standard descriptor as GetStdHandle found it, so that
// GetFileType of the handle it has just handed out asks the system no
// second time; Unknown for one not taken yet.
constinit std::array<FileType, 3> taken_types{};

// A write that the system refuses fails with its error like any other,
// instead of killing the process: EPIPE for a pipe or socket whose reader
// has gone, EFBIG past the file-size limit, which only a file on disk has.
// Each signal is ignored only where the handle's writes can meet it, so
// that a run on a terminal ignores neither.
void PrepareForWrites(FileType type) {
  if (type == FileType::Pipe) Ignore(SIGPIPE);
  if (type == FileType::Disk) Ignore(SIGXFSZ);
}

// The code page of the program's output, set by SetConsoleOutputCP.
constinit std::uint32_t output_code_page = 0;
// Standard output is a terminal that shows UTF-8, and the program's
// Windows-1251 bytes are converted for it.
constinit bool convert_output = false;

// "UTF-8" or "UTF8" in any case, up to the end of the name or its "@".
bool NamesUtf8(const char* charset) {
  const char* p = charset;
  for (const char letter : std::string_view("utf")) {
    if ((*p | 0x20) != letter) return false;  // ASCII lower case
    ++p;
  }
  if (*p == '-') ++p;
  return p[0] == '8' && (p[1] == '\0' || p[1] == '@');
}

// The locale of character handling, as the C library would choose it: the
// first of LC_ALL, LC_CTYPE and LANG that is set and not empty. Its
// character set is the part of language_TERRITORY.charset@modifier after
// the "."; "C" and "POSIX" have none.
bool LocaleIsUtf8() {
  constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* variable : kVariables) {
    const char* name = getenv(variable);
    if (name == nullptr || name[0] == '\0') continue;
    for (const char* p = name; *p != '\0' && *p != '@'; ++p) {
      if (*p == '.') return NamesUtf8(p + 1);
    }
    return false;
  }
  return false;
}

// A terminal has no code page of its own but shows the character set of
// its locale: where that is UTF-8, the Windows-1251 bytes of standard
// output are converted for it. Files, pipes and other devices get the
// bytes unchanged. Only a character device can be a terminal: for a file
// or pipe, the environment is not read and the terminal is not asked.
void DecideOutputConversion(FileType type) {
  convert_output = output_code_page == 1251 && type == FileType::Char && LocaleIsUtf8() && isatty(STDOUT_FILENO) == 1;
}

}  // namespace

Handle GetStdHandle(StdStream stream) {
  int fd = STDIN_FILENO;
  if (stream == StdStream::Output) fd = STDOUT_FILENO;
  if (stream == StdStream::Error) fd = STDERR_FILENO;
  struct stat st {};
  if (fstat(fd, &st) != 0) return InvalidHandle;
  const FileType type = TypeOf(st.st_mode);
  taken_types[static_cast<std::size_t>(fd)] = type;
  if (stream != StdStream::Input) PrepareForWrites(type);
  if (stream == StdStream::Output) DecideOutputConversion(type);
  return fd;
}

FileType GetFileType(Handle handle) {
  if (handle >= 0 && handle < std::ssize(taken_types)) {
    const FileType taken = taken_types[static_cast<std::size_t>(handle)];
    if (taken != FileType::Unknown) return taken;
  }
  struct stat st {};
  if (fstat(static_cast<int>(handle), &st) != 0) return FileType::Unknown;
  return TypeOf(st.st_mode);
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

namespace {

// Hands over all `count` bytes, however many system calls that takes.
bool WriteAll(int fd, const char* p, std::uint32_t count) {
  // Invariant: the bytes before p have been handed over; `count` remain.
  while (count > 0) {
    const ssize_t n = write(fd, p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail();
    if (n == 0) return Fail(EIO);  // a write that takes nothing would loop forever
    p += n;
    count -= static_cast<std::uint32_t>(n);
  }
  return true;
}

}  // namespace

bool WriteFile(Handle handle, const void* bytes, std::uint32_t count) {
  const int fd = static_cast<int>(handle);
  if (convert_output && fd == STDOUT_FILENO) {
    return WriteConverted(static_cast<const unsigned char*>(bytes), count,
                          [fd](const char* utf8, std::uint32_t size) { return WriteAll(fd, utf8, size); });
  }
  return WriteAll(fd, static_cast<const char*>(bytes), count);
}

bool CloseHandle(Handle handle) {
  if (close(static_cast<int>(handle)) == 0) return true;
  return Fail();
}

std::int32_t GetLastError() { return last_error; }

// A pipe whose writer has gone reads as end of file on POSIX; a socket whose
// peer went away mid-stream fails with ECONNRESET instead.
bool IsBrokenPipe(std::int32_t error) { return error == ECONNRESET; }

// Typed text needs no conversion: only ASCII bytes can form a valid token,
// and a byte beyond ASCII makes its token invalid in Windows-1251 and in
// UTF-8 alike; the rest of a line is discarded unread.
bool SetConsoleCP(std::uint32_t) { return false; }

// The conversion is decided when standard output is taken: by then its
// file type is known.
bool SetConsoleOutputCP(std::uint32_t code_page) {
  output_code_page = code_page;
  return code_page == 1251;
}

void ExitProcess(std::int32_t code) { _exit(code); }

void AnsiToOem(char*, std::uint32_t) {}

namespace {

// Copies the part of `path` after its last '/' into `name`, cut to fit.
// The path is walked here rather than by strrchr and strlen: each function
// of the C library that the program names is bound as it starts, and only
// a report needs these.
void CopyFileName(const char* path, char (&name)[sizeof ModuleInfo::name]) {
  const char* file = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '/') file = p + 1;
  }
  std::size_t length = 0;
  // Invariant: name holds the first `length` bytes of the file's name.
  for (; file[length] != '\0' && length < sizeof name - 1; ++length) name[length] = file[length];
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

namespace {

constinit FaultHandler fault_handler = nullptr;
constexpr int kFaultSignals[] = {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGTRAP};
// The faults are handled on this stack, so that a stack overflow can be.
alignas(16) constinit char alternate_stack[64 * 1024];

// How far below the stack pointer the stack can run into its guard: a
// call's return address, a push, or a store into the red zone of a frame
// that did not move the stack pointer.
constexpr std::uintptr_t kStackGuardReach = std::uintptr_t{64} * 1024;
// Where the stack stood when the handler was installed. The stack runs out
// far below it; above it stand the frames that were there before, and past
// them the top of the stack.
constinit std::uintptr_t installed_stack = 0;

// Several x87 exceptions at once, or one the kernel could not tell.
constexpr std::uint32_t kFloatMultipleFaults = 0xC00002B4;

// The processor raises one divide error for a division by zero and for a
// quotient that does not fit (INT_MIN / -1), and Linux gives FPE_INTDIV for
// both: both are reported as a division by zero.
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

#if defined(__x86_64__)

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

#elif defined(__aarch64__)

static_assert(aarch64::kSyndromeMagic == ESR_MAGIC, "the kernel's magic number of the syndrome's record");

std::uint32_t InstructionAt(std::uintptr_t address) {
  std::uint32_t instruction;
  std::memcpy(&instruction, reinterpret_cast<const void*>(address), sizeof instruction);
  return instruction;
}

#endif

// The machine state at the fault, where the architecture is known here.
struct Registers {
  std::uintptr_t instruction = 0;
  std::uintptr_t stack = 0;
  bool write = false;       // the faulting access was a write
  bool privileged = false;  // the instruction is one that only the kernel may execute
};

Registers ReadRegisters(int signal, const siginfo_t* info, const void* context) {
  Registers r;
  const auto* uc = static_cast<const ucontext_t*>(context);
#if defined(__x86_64__)
  r.instruction = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
  r.stack = static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RSP]);
  r.write = (uc->uc_mcontext.gregs[REG_ERR] & 2) != 0;  // page-fault error code: W bit
  r.privileged = signal == SIGSEGV && info->si_code == SI_KERNEL && IsPrivilegedInstruction(r.instruction);
#elif defined(__aarch64__)
  r.instruction = uc->uc_mcontext.pc;
  r.stack = uc->uc_mcontext.sp;
  // Read or Write from the syndrome; without one, from the faulting
  // instruction, unless the fault was on fetching it: a fetch is a read.
  const bool fetched = reinterpret_cast<std::uintptr_t>(info->si_addr) != r.instruction;
  if (signal == SIGSEGV || signal == SIGBUS) {
    std::uint64_t syndrome = 0;
    const bool found = aarch64::FindSyndrome(uc->uc_mcontext.__reserved, sizeof uc->uc_mcontext.__reserved, &syndrome);
    r.write =
        found ? aarch64::SyndromeIsWrite(syndrome) : fetched && aarch64::WritesMemory(InstructionAt(r.instruction));
  }
  r.privileged = signal == SIGILL && aarch64::IsPrivileged(InstructionAt(r.instruction));
#else
  (void)signal;
  (void)info;
  (void)uc;
#endif
  return r;
}

// The stack ran into its guard: the fault lies below the frames of the run
// and no further below the stack pointer than the guard's reach. A new
// frame's first store lies at or above the stack pointer, which the frame
// has already moved down into the guard; anything else that faults near the
// stack, such as a read past its top, is an access violation.
bool IsStackOverflow(std::uintptr_t data, std::uintptr_t stack) {
  return stack != 0 && data < installed_stack && data >= stack - std::min(stack, kStackGuardReach);
}

FaultRecord Describe(int signal, const siginfo_t* info, const void* context) {
  const Registers registers = ReadRegisters(signal, info, context);
  FaultRecord record;
  record.address = info->si_addr;
  switch (signal) {
    case SIGFPE: record.code = FloatingPointCode(info->si_code); break;
    case SIGILL:
      record.code = info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG || registers.privileged
                        ? fault_code::PrivilegedInstruction
                        : fault_code::IllegalInstruction;
      break;
    case SIGTRAP:
      record.code = fault_code::Breakpoint;
      record.address = reinterpret_cast<const void*>(registers.instruction);
      break;
    default: {  // SIGSEGV, SIGBUS
      record.address = reinterpret_cast<const void*>(registers.instruction);
      const auto data = reinterpret_cast<std::uintptr_t>(info->si_addr);
      if (registers.privileged) {
        record.code = fault_code::PrivilegedInstruction;
      } else if (signal == SIGSEGV && IsStackOverflow(data, registers.stack)) {
        record.code = fault_code::StackOverflow;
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

// Whether the processor raised the signal at an instruction of this
// process. A signal that was sent (kill, sigqueue, tgkill, a timer) has a
// code of 0 or below; the kernel gives the faults it raises codes above 0,
// SI_KERNEL for a general-protection fault or an int3 on x86. A memory
// error found apart from any access of the process, BUS_MCEERR_AO, is the
// one such code that no instruction raised.
bool RaisedByProcessor(int signal, int si_code) {
  if (si_code <= 0) return false;
  return signal != SIGBUS || si_code != BUS_MCEERR_AO;
}

void OnFault(int signal, siginfo_t* info, void* context) {
  if (fault_handler != nullptr && RaisedByProcessor(signal, info->si_code)) {
    fault_handler(Describe(signal, info, context));
  }
  // Not handled, or sent rather than raised: the default action ends the
  // process when the handler returns and the signal, blocked until then, is
  // delivered again.
  SetDefaultAction(signal);
  raise(signal);
}

// A fault signal that is blocked when the processor raises it kills the
// process at once, and a parent's blocked signals are inherited: the
// handled ones are unblocked. Mostly nothing is blocked, and the one call
// that finds so is the whole cost; the empty set is the zero-filled one.
void UnblockFaultSignals() {
  sigset_t blocked{};
  sigprocmask(SIG_BLOCK, nullptr, &blocked);
  static_assert(sizeof blocked % sizeof(std::uint64_t) == 0);
  const auto words = std::bit_cast<std::array<std::uint64_t, sizeof blocked / sizeof(std::uint64_t)>>(blocked);
  if (std::all_of(words.begin(), words.end(), [](std::uint64_t word) { return word == 0; })) return;
  sigset_t handled{};
  for (const int signal : kFaultSignals) sigaddset(&handled, signal);
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
}

}  // namespace

void InstallFaultHandler(FaultHandler handler) {
  fault_handler = handler;
  installed_stack = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  stack_t stack{};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof alternate_stack;
  sigaltstack(&stack, nullptr);
  struct sigaction action {};
  action.sa_sigaction = OnFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (const int signal : kFaultSignals) sigaction(signal, &action, nullptr);
  UnblockFaultSignals();
}

// The signal handler stays: with no fault handler it gives each fault the
// default action, so that removing costs no system call.
void RemoveFaultHandler() { fault_handler = nullptr; }

// Not handled: the default action of SIGFPE, as for the processor's own
// fault, which is never blocked either.
void DeliverFault(const FaultRecord& record) {
  if (fault_handler != nullptr) fault_handler(record);
  SetDefaultAction(SIGFPE);
  sigset_t fpe{};  // the empty set, as in UnblockFaultSignals
  sigaddset(&fpe, SIGFPE);
  sigprocmask(SIG_UNBLOCK, &fpe, nullptr);
  raise(SIGFPE);
  _exit(128 + SIGFPE);  // not reached: the signal ends the process
}

}  // namespace platform
