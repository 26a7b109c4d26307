// What the POSIX backend of the OS seam (platform_posix.cc) shares with the
// file of its system, which reads what POSIX leaves to each system: the
// modules of the process and the machine state in a fault's signal frame.
// And the system calls of its reads, writes and checks of the standard
// handles, made through a table that a test can replace, entry by entry.
#pragma once

#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace platform::posix {

struct SystemCalls {
  ssize_t (*read)(int fd, void* buffer, std::size_t count);
  ssize_t (*write)(int fd, const void* bytes, std::size_t count);
  int (*fstat)(int fd, struct stat* status);
  int (*isatty)(int fd);
  char* (*getenv)(const char* name);
};

// The calls that the backend makes: the system's own, unless a test has put
// others in their place.
extern SystemCalls system_calls;

// The machine state at a fault, from its signal frame.
struct FaultFrame {
  std::uintptr_t instruction = 0;  // the address of the faulting instruction
  std::uintptr_t stack = 0;        // the stack pointer, 0 where it is not known
  bool write = false;              // the faulting access was a write
  bool privileged = false;         // the instruction is one that only the kernel may execute
};

// Of the system's file: the frame of a synchronous fault signal, as the
// handler of `signal` received it with `info` and `context`.
FaultFrame ReadFaultFrame(int signal, const siginfo_t& info, const void* context);

// Of the system's file: whether the processor raised the signal at an
// instruction of this process, rather than another process or the kernel
// sending it.
bool RaisedByProcessor(int signal, int si_code);

}  // namespace platform::posix
