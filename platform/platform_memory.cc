// In-memory backend of the OS seam, for tests.
#include <algorithm>
#include <cstring>

#include "platform/memory_backend.h"

namespace platform {
namespace {

// Stands in for the operating system with one process-wide State. Functions in namespace memory
// script that state before a run and inspect it afterwards, while the platform functions read and
// change it as the program calls them. Input comes from a string, output is kept as a list of
// separate writes, and planned failures are counted down call by call. Process exit and unhandled
// faults become C++ exceptions, so control can return to the test. State outlives each run, so
// Reset must separate independent tests.
struct PlannedFailure {
  int countdown = 0;  // 0: none planned
  std::int32_t error = 0;
  bool persistent = false;
  bool active = false;

  // True when this call is to fail.
  bool Strikes() {
    // Once struck, the plan stays active: a persistent one fails each later call, a single one
    // lets them through. With countdown 3, two calls pass and the third fails.
    if (active) return persistent;
    if (countdown == 0 || --countdown != 0) return false;
    active = true;
    return true;
  }
};

struct State {
  bool open[3] = {true, true, true};
  FileType type[3] = {FileType::Char, FileType::Char, FileType::Char};
  std::string input;
  std::size_t input_position = 0;
  // Upper limit on the bytes one read returns, whatever capacity the caller offers.
  std::uint32_t chunk = 1u << 30;
  std::vector<memory::Write> writes;
  PlannedFailure read_failure;
  PlannedFailure write_failure;
  StdStream failing_stream = StdStream::Output;
  int reads = 0;
  // Set by Fail alone; a successful call leaves the earlier error in place.
  std::int32_t last_error = 0;
  bool has_module = true;
  std::string module_name = "vektor";
  std::uintptr_t module_base = 0;
  FaultHandler fault_handler = nullptr;
};

State state;

// The same number serves as array index and as the handle given to the program.
int Index(StdStream stream) { return static_cast<int>(stream); }

bool Fail(std::int32_t error) {
  state.last_error = error;
  return false;
}

}  // namespace

namespace memory {

// Also reopens closed streams, drops the fault handler and cancels planned failures.
void Reset() { state = State{}; }

void SetInput(std::string_view bytes, std::uint32_t chunk) {
  state.input.assign(bytes);
  state.input_position = 0;
  state.chunk = chunk;
}

void SetFileType(StdStream stream, FileType type) { state.type[Index(stream)] = type; }
void SetClosed(StdStream stream) { state.open[Index(stream)] = false; }

// The final false rearms the plan, even if an earlier one has already struck.
void FailRead(int n, std::int32_t error, bool persistent) { state.read_failure = {n, error, persistent, false}; }
void FailWrite(int n, std::int32_t error, bool persistent, StdStream stream) {
  state.write_failure = {n, error, persistent, false};
  state.failing_stream = stream;
}

const std::vector<Write>& Writes() { return state.writes; }

std::string Written(StdStream stream) {
  std::string all;
  for (const Write& w : state.writes) {
    if (w.stream == stream) all += w.bytes;
  }
  return all;
}

std::vector<std::size_t> WriteSizes(StdStream stream) {
  std::vector<std::size_t> sizes;
  for (const Write& w : state.writes) {
    if (w.stream == stream) sizes.push_back(w.bytes.size());
  }
  return sizes;
}

int ReadCount() { return state.reads; }

void SetModule(const char* name, std::uintptr_t base) {
  state.has_module = true;
  state.module_name = name;
  state.module_base = base;
}

void SetNoModule() { state.has_module = false; }

void RaiseFault(const FaultRecord& record) {
  if (state.fault_handler != nullptr) state.fault_handler(record);
}

bool FaultHandlerInstalled() { return state.fault_handler != nullptr; }

}  // namespace memory

void MarkConsoleProgram() {}

Handle GetStdHandle(StdStream stream) { return state.open[Index(stream)] ? Index(stream) : InvalidHandle; }

FileType GetFileType(Handle handle) {
  if (handle < 0 || handle > 2 || !state.open[handle]) return FileType::Unknown;
  return state.type[handle];
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t capacity, std::uint32_t* count) {
  *count = 0;
  // Counted before any check, so failed reads count too; the limit stops a program that would keep
  // reading forever.
  if (++state.reads > memory::kReadLimit) throw memory::ReadLimitReached();
  if (handle != Index(StdStream::Input) || !state.open[handle]) return Fail(9);
  if (state.read_failure.Strikes()) return Fail(state.read_failure.error);
  // The position never passes the input's size, so the subtraction cannot wrap. Ten bytes with
  // chunk 4 arrive as 4, 4, 2, then 0 with success, which is end of input.
  const std::size_t n = std::min<std::size_t>({capacity, state.chunk, state.input.size() - state.input_position});
  std::memcpy(buffer, state.input.data() + state.input_position, n);
  state.input_position += n;
  *count = static_cast<std::uint32_t>(n);
  return true;
}

bool WriteFile(Handle handle, const void* bytes, std::uint32_t count) {
  if (handle < 1 || handle > 2 || !state.open[handle]) return Fail(9);
  // The stream is tested first, so writes to the other stream do not advance the countdown.
  if (handle == Index(state.failing_stream) && state.write_failure.Strikes()) return Fail(state.write_failure.error);
  state.writes.push_back({static_cast<StdStream>(handle), std::string(static_cast<const char*>(bytes), count)});
  return true;
}

bool CloseHandle(Handle handle) {
  if (handle < 0 || handle > 2 || !state.open[handle]) return Fail(9);
  state.open[handle] = false;
  return true;
}

std::int32_t GetLastError() { return state.last_error; }

bool IsBrokenPipe(std::int32_t error) { return error == memory::kBrokenPipe; }

bool SetConsoleCP(std::uint32_t) { return true; }
bool SetConsoleOutputCP(std::uint32_t) { return true; }

void ExitProcess(std::int32_t code) { throw memory::ProcessExit{code}; }

void AnsiToOem(char*, std::uint32_t) {}

bool FindModule(const void*, ModuleInfo* module) {
  module->base = state.has_module ? state.module_base : 0;
  // One byte is reserved for the terminator, so a long name is cut to fit; without a module the
  // name is empty.
  const std::size_t length = state.has_module ? std::min(state.module_name.size(), sizeof module->name - 1) : 0;
  std::memcpy(module->name, state.module_name.data(), length);
  module->name[length] = '\0';
  return state.has_module;
}

void InstallFaultHandler(FaultHandler handler) { state.fault_handler = handler; }
void RemoveFaultHandler() { state.fault_handler = nullptr; }

void DeliverFault(const FaultRecord& record) {
  memory::RaiseFault(record);
  // Reached when no handler is installed or when the handler returns.
  throw memory::UnhandledFault{record};
}

}  // namespace platform
