// The operating-system seam. Everything above platform/ reaches the OS only
// through these calls; each OS has one backend file that implements them all,
// and the build picks the backend. The names follow the console services the
// program was designed for; the types are plain integers so that no OS header
// leaks through.
#pragma once

#include <cstdint>

namespace platform {

// An OS handle: a file descriptor on POSIX, a HANDLE on Windows.
using Handle = std::intptr_t;
inline constexpr Handle InvalidHandle = -1;

enum class StdStream : std::uint8_t { Input, Output, Error };

enum class FileType : std::uint8_t {
  Unknown,  // the type cannot be told
  Disk,     // a regular file or a block device
  Char,     // a character device: a terminal, /dev/null
  Pipe,     // a pipe or a socket
};

// Called once, first thing in the run: prepares the process for the console
// program it is.
void MarkConsoleProgram();

// The standard handle, or InvalidHandle when that stream is not open. An
// output handle is made ready for the program's writes: on POSIX a write
// to a pipe or socket whose reader has gone, or to a file past the
// file-size limit, fails with EPIPE or EFBIG instead of killing the
// process.
Handle GetStdHandle(StdStream stream);

// For a standard handle, the type it had when GetStdHandle handed it out.
FileType GetFileType(Handle handle);

// One read of up to `capacity` bytes; `*count` receives the number read
// (0 at end of file). Returns false on failure, with the error in GetLastError.
bool ReadFile(Handle handle, void* buffer, std::uint32_t capacity, std::uint32_t* count);

// Hands over all `count` bytes, however many system calls that takes.
// Returns false on failure, with the error in GetLastError.
bool WriteFile(Handle handle, const void* bytes, std::uint32_t count);

bool CloseHandle(Handle handle);

// The error of the last failed call of this seam (the program calls it from
// its main thread alone); never 0 after a failure.
std::int32_t GetLastError();

// True when a failed read's error means that the writing end has gone away,
// which the console streams take as end of input.
bool IsBrokenPipe(std::int32_t error);

// Console code pages: each returns true when the code page is taken, and
// where it is not, the bytes pass unchanged; the program's texts are
// Windows-1251 bytes in any case. On Windows the console takes a code page
// or refuses it. On POSIX and the web only the output code page 1251 is
// taken: what WriteFile hands to standard output is then converted to UTF-8
// where standard output is a terminal whose locale is UTF-8 (on POSIX,
// standard output as GetStdHandle hands it out afterwards), a write of up
// to 512 bytes still one write; files, pipes, other devices and standard
// error get the bytes unchanged. The in-memory backend takes every code
// page and keeps the bytes as written.
bool SetConsoleCP(std::uint32_t code_page);
bool SetConsoleOutputCP(std::uint32_t code_page);

// Ends the process at once with the given exit code; nothing else runs.
[[noreturn]] void ExitProcess(std::int32_t code);

// Converts a text in place from the program's code page to the one of the
// console's error output (identity where both are the same).
void AnsiToOem(char* text, std::uint32_t length);

// The file that holds a code address: the executable or a shared library.
struct ModuleInfo {
  char name[261];           // the file name without its directory
  std::uintptr_t base = 0;  // the start of its loaded image
};

// False when the address lies in no module.
bool FindModule(const void* address, ModuleInfo* module);

// A synchronous fault of the processor, described in the console
// platform's terms: its exception code and, for an access violation, the
// kind of access (0 read, 1 write) and the address accessed.
struct FaultRecord {
  std::uint32_t code = 0;
  const void* address = nullptr;  // the instruction that faulted
  std::uint32_t parameter_count = 0;
  std::uintptr_t parameters[2] = {};
};

namespace fault_code {
inline constexpr std::uint32_t AccessViolation = 0xC0000005;
inline constexpr std::uint32_t IllegalInstruction = 0xC000001D;
inline constexpr std::uint32_t ArrayBoundsExceeded = 0xC000008C;
inline constexpr std::uint32_t FloatDenormalOperand = 0xC000008D;
inline constexpr std::uint32_t FloatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t FloatInexactResult = 0xC000008F;
inline constexpr std::uint32_t FloatInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t FloatOverflow = 0xC0000091;
inline constexpr std::uint32_t FloatStackCheck = 0xC0000092;
inline constexpr std::uint32_t FloatUnderflow = 0xC0000093;
inline constexpr std::uint32_t IntegerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t IntegerOverflow = 0xC0000095;
inline constexpr std::uint32_t PrivilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t StackOverflow = 0xC00000FD;
inline constexpr std::uint32_t ControlCExit = 0xC000013A;
inline constexpr std::uint32_t Breakpoint = 0x80000003;
}  // namespace fault_code

// Called on the faulting thread, on a stack of its own. It does not return
// while it handles the fault; when it returns, the fault is left to the
// platform's default action.
using FaultHandler = void (*)(const FaultRecord& record);

// Routes the synchronous faults of the main thread to `handler`; console
// interrupts, and fault signals that another process sends, keep their
// default action.
void InstallFaultHandler(FaultHandler handler);
void RemoveFaultHandler();

// Delivers an arithmetic fault that software found, as the processor would
// have raised it: to the installed handler and, when there is none or it
// leaves the fault, to the platform's default action for such a fault,
// which ends the process.
[[noreturn]] void DeliverFault(const FaultRecord& record);

}  // namespace platform
