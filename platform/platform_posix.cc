// POSIX backend of the OS seam: the standard handles, their reads and
// writes, the terminal's character set, and the fault signals. What POSIX
// leaves to each system is in the system's own file (posix_backend.h).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix_backend.h"
#include "platform/windows1251_utf8.h"

namespace platform {

namespace posix {

constinit SystemCalls system_calls = {::read, ::write, ::fstat, ::isatty, ::getenv};

}  // namespace posix

namespace {

using posix::system_calls;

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

void SetAction(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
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
  if (type == FileType::Pipe) SetAction(SIGPIPE, SIG_IGN);
  if (type == FileType::Disk) SetAction(SIGXFSZ, SIG_IGN);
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
    const char* name = system_calls.getenv(variable);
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
  convert_output =
      output_code_page == 1251 && type == FileType::Char && LocaleIsUtf8() && system_calls.isatty(STDOUT_FILENO) == 1;
}

}  // namespace

Handle GetStdHandle(StdStream stream) {
  int fd = STDIN_FILENO;
  if (stream == StdStream::Output) fd = STDOUT_FILENO;
  if (stream == StdStream::Error) fd = STDERR_FILENO;
  struct stat st {};
  if (system_calls.fstat(fd, &st) != 0) return InvalidHandle;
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
  if (system_calls.fstat(static_cast<int>(handle), &st) != 0) return FileType::Unknown;
  return TypeOf(st.st_mode);
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t capacity, std::uint32_t* count) {
  *count = 0;
  ssize_t n;
  do {
    n = system_calls.read(static_cast<int>(handle), buffer, capacity);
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
    const ssize_t n = system_calls.write(fd, p, count);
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

// Several x87 exceptions at once, or one the system could not tell.
constexpr std::uint32_t kFloatMultipleFaults = 0xC00002B4;

// The processor raises one divide error for a division by zero and for a
// quotient that does not fit (INT_MIN / -1), and the kernel gives FPE_INTDIV
// for both: both are reported as a division by zero.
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

// The stack ran into its guard: the fault lies below the frames of the run
// and no further below the stack pointer than the guard's reach. A new
// frame's first store lies at or above the stack pointer, which the frame
// has already moved down into the guard; anything else that faults near the
// stack, such as a read past its top, is an access violation.
bool IsStackOverflow(std::uintptr_t data, std::uintptr_t stack) {
  return stack != 0 && data < installed_stack && data >= stack - std::min(stack, kStackGuardReach);
}

FaultRecord Describe(int signal, const siginfo_t& info, const void* context) {
  const posix::FaultFrame frame = posix::ReadFaultFrame(signal, info, context);
  FaultRecord record;
  record.address = info.si_addr;
  switch (signal) {
    case SIGFPE: record.code = FloatingPointCode(info.si_code); break;
    case SIGILL:
      record.code = info.si_code == ILL_PRVOPC || info.si_code == ILL_PRVREG || frame.privileged
                        ? fault_code::PrivilegedInstruction
                        : fault_code::IllegalInstruction;
      break;
    case SIGTRAP:
      record.code = fault_code::Breakpoint;
      record.address = reinterpret_cast<const void*>(frame.instruction);
      break;
    default: {  // SIGSEGV, SIGBUS
      record.address = reinterpret_cast<const void*>(frame.instruction);
      const auto data = reinterpret_cast<std::uintptr_t>(info.si_addr);
      if (frame.privileged) {
        record.code = fault_code::PrivilegedInstruction;
      } else if (signal == SIGSEGV && IsStackOverflow(data, frame.stack)) {
        record.code = fault_code::StackOverflow;
      } else {
        record.code = fault_code::AccessViolation;
        record.parameter_count = 2;
        record.parameters[0] = frame.write ? 1 : 0;
        record.parameters[1] = data;
      }
    }
  }
  return record;
}

void OnFault(int signal, siginfo_t* info, void* context) {
  if (fault_handler != nullptr && posix::RaisedByProcessor(signal, info->si_code)) {
    fault_handler(Describe(signal, *info, context));
  }
  // Not handled, or sent rather than raised: the default action ends the
  // process when the handler returns and the signal, blocked until then, is
  // delivered again.
  SetAction(signal, SIG_DFL);
  raise(signal);
}

// A fault signal that is blocked when the processor raises it kills the
// process at once, and a parent's blocked signals are inherited: the
// handled ones are unblocked.
void UnblockFaultSignals() {
  sigset_t handled;
  sigemptyset(&handled);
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
  sigemptyset(&action.sa_mask);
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
  SetAction(SIGFPE, SIG_DFL);
  sigset_t fpe;
  sigemptyset(&fpe);
  sigaddset(&fpe, SIGFPE);
  sigprocmask(SIG_UNBLOCK, &fpe, nullptr);
  raise(SIGFPE);
  _exit(128 + SIGFPE);  // not reached: the signal ends the process
}

}  // namespace platform
