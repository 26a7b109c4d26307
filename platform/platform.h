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
// program it is (on POSIX: a write to a pipe whose reader has gone fails with
// EPIPE instead of killing the process).
void MarkConsoleProgram();

// The standard handle, or InvalidHandle when that stream is not open.
Handle GetStdHandle(StdStream stream);

FileType GetFileType(Handle handle);

// One read of up to `capacity` bytes; `*count` receives the number read
// (0 at end of file). Returns false on failure, with the error in GetLastError.
bool ReadFile(Handle handle, void* buffer, std::uint32_t capacity, std::uint32_t* count);

// Hands over all `count` bytes, however many system calls that takes.
// Returns false on failure, with the error in GetLastError.
bool WriteFile(Handle handle, const void* bytes, std::uint32_t count);

bool CloseHandle(Handle handle);

// The error of the last failed call of this seam on this thread; never 0
// after a failure.
std::int32_t GetLastError();

// True when a failed read's error means that the writing end has gone away,
// which the console streams take as end of input.
bool IsBrokenPipe(std::int32_t error);

// Console code pages. Where the console has none these do nothing and
// return false; the program's texts are Windows-1251 bytes in any case.
bool SetConsoleCP(std::uint32_t code_page);
bool SetConsoleOutputCP(std::uint32_t code_page);

// Ends the process at once with the given exit code; nothing else runs.
[[noreturn]] void ExitProcess(std::int32_t code);

}  // namespace platform
