// Control of the in-memory backend of the OS seam, which the tests link in
// place of the real one. Standard input is played from a byte string in reads
// of a chosen size, every write is recorded with its boundaries, each
// standard handle has a chosen device type, and the N-th read or write can be
// made to fail with a chosen error number.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace platform::memory {

// The error that IsBrokenPipe recognises.
inline constexpr std::int32_t kBrokenPipe = 109;

struct Write {
  StdStream stream;
  std::string bytes;
};

// What ExitProcess throws, so that a test sees the end of a run.
struct ProcessExit {
  std::int32_t code;
};

// What a read beyond kReadLimit since Reset throws: a statement that reads
// on and on at the end of its input, which would never return, fails the
// test that makes it, saying so.
inline constexpr int kReadLimit = 100000;
struct ReadLimitReached : std::runtime_error {
  ReadLimitReached() : std::runtime_error("more reads of standard input than any test makes: a statement reads on") {}
};

// What DeliverFault throws for a fault that no handler takes, where the
// process would end.
struct UnhandledFault {
  FaultRecord record;
};

// Back to a fresh process: no input, all three handles open as character
// devices, no writes, no failures planned.
void Reset();

// Standard input will deliver `bytes`, at most `chunk` bytes per read.
void SetInput(std::string_view bytes, std::uint32_t chunk = 1u << 30);
void SetFileType(StdStream stream, FileType type);
void SetClosed(StdStream stream);

// The `n`-th read (or write to `stream`) from now, counting from 1, fails
// with `error`; when `persistent`, every one after it fails too.
void FailRead(int n, std::int32_t error, bool persistent = false);
void FailWrite(int n, std::int32_t error, bool persistent = false, StdStream stream = StdStream::Output);

const std::vector<Write>& Writes();
// All bytes written to one stream, joined.
std::string Written(StdStream stream);
// The sizes of the writes to one stream, in order.
std::vector<std::size_t> WriteSizes(StdStream stream);
int ReadCount();

// The module that FindModule reports for every address, or none.
void SetModule(const char* name, std::uintptr_t base);
void SetNoModule();

// Delivers a fault to the installed fault handler, as the processor would.
// Returns when none is installed or the handler leaves the fault.
void RaiseFault(const FaultRecord& record);
bool FaultHandlerInstalled();

}  // namespace platform::memory
