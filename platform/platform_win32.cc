// Win32 backend of the OS seam: the console services the program was
// designed for, called directly.
#include <windows.h>
// windows.h names CharToOemA also by this seam's name.
#undef AnsiToOem

#include <atomic>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

// The error of the last failed call: the program calls this seam from its
// main thread alone.
constinit std::int32_t last_error = 0;

// Records the system's last error. A failing call that left no error code
// still reports a failure, as ERROR_GEN_FAILURE.
bool Fail() {
  const DWORD error = ::GetLastError();
  last_error = static_cast<std::int32_t>(error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE);
  return false;
}

HANDLE ToWin32(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

// The image is linked for the console subsystem, which is all the mark a
// Windows console program needs: the system gives it the standard handles.
void MarkConsoleProgram() {}

Handle GetStdHandle(StdStream stream) {
  DWORD which = STD_INPUT_HANDLE;
  if (stream == StdStream::Output) which = STD_OUTPUT_HANDLE;
  if (stream == StdStream::Error) which = STD_ERROR_HANDLE;
  const HANDLE handle = ::GetStdHandle(which);
  // A process started without that stream has a null handle in its place.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return InvalidHandle;
  return reinterpret_cast<Handle>(handle);
}

FileType GetFileType(Handle handle) {
  switch (::GetFileType(ToWin32(handle))) {
    case FILE_TYPE_DISK: return FileType::Disk;
    case FILE_TYPE_CHAR: return FileType::Char;
    case FILE_TYPE_PIPE: return FileType::Pipe;
    default: return FileType::Unknown;
  }
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t capacity, std::uint32_t* count) {
  DWORD read = 0;
  const bool ok = ::ReadFile(ToWin32(handle), buffer, capacity, &read, nullptr) != 0;
  *count = ok ? read : 0;
  return ok || Fail();
}

bool WriteFile(Handle handle, const void* bytes, std::uint32_t count) {
  const char* p = static_cast<const char*>(bytes);
  // Invariant: the bytes before p have been handed over; `count` remain. A
  // blocking handle takes them all in one call.
  while (count > 0) {
    DWORD written = 0;
    if (::WriteFile(ToWin32(handle), p, count, &written, nullptr) == 0) return Fail();
    if (written == 0) {  // a write that takes nothing would loop forever
      last_error = ERROR_WRITE_FAULT;
      return false;
    }
    p += written;
    count -= written;
  }
  return true;
}

bool CloseHandle(Handle handle) { return ::CloseHandle(ToWin32(handle)) != 0 || Fail(); }

std::int32_t GetLastError() { return last_error; }

bool IsBrokenPipe(std::int32_t error) { return error == ERROR_BROKEN_PIPE; }

namespace {

// The code pages that the console had before the program first set its
// own, 0 while it has set none. The console belongs to the window, not to
// the program: every end of the run puts them back, so that what runs next
// in the same window reads and writes as it did before. Atomic, since the
// console event handler reads them on a thread of the system's.
constinit std::atomic<UINT> original_input_code_page = 0;
constinit std::atomic<UINT> original_output_code_page = 0;

void RestoreCodePages() {
  if (original_input_code_page != 0) ::SetConsoleCP(original_input_code_page);
  if (original_output_code_page != 0) ::SetConsoleOutputCP(original_output_code_page);
}

// A Ctrl+C or a closed window ends the process by the system's own exit,
// which this handler precedes; it leaves the event to the default handler.
BOOL WINAPI OnConsoleEvent(DWORD) {
  RestoreCodePages();
  return FALSE;
}

// Keeps `before` as the original code page where none is kept yet, and
// installs the console event handler once there is one to put back.
void KeepOriginal(std::atomic<UINT>* original, UINT before) {
  if (*original != 0 || before == 0) return;  // 0: no console, nothing to put back
  if (original_input_code_page == 0 && original_output_code_page == 0) {
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  }
  *original = before;
}

}  // namespace

bool SetConsoleCP(std::uint32_t code_page) {
  const UINT before = ::GetConsoleCP();
  if (::SetConsoleCP(code_page) == 0) return false;
  KeepOriginal(&original_input_code_page, before);
  return true;
}

bool SetConsoleOutputCP(std::uint32_t code_page) {
  const UINT before = ::GetConsoleOutputCP();
  if (::SetConsoleOutputCP(code_page) == 0) return false;
  KeepOriginal(&original_output_code_page, before);
  return true;
}

// Every end of a run comes here, a failure report's and a fault's too.
void ExitProcess(std::int32_t code) {
  RestoreCodePages();
  ::ExitProcess(static_cast<UINT>(code));
}

// The counted form of CharToOemA: the text has no terminating zero.
void AnsiToOem(char* text, std::uint32_t length) { ::CharToOemBuffA(text, text, length); }

bool FindModule(const void* address, ModuleInfo* module) {
  module->name[0] = '\0';
  module->base = 0;
  MEMORY_BASIC_INFORMATION region{};
  if (::VirtualQuery(address, &region, sizeof region) == 0 || region.State != MEM_COMMIT) return false;
  char path[MAX_PATH + 1];
  const DWORD length = ::GetModuleFileNameA(static_cast<HMODULE>(region.AllocationBase), path, MAX_PATH);
  if (length == 0) return false;  // memory that no module was loaded into
  path[length] = '\0';
  const char* backslash = std::strrchr(path, '\\');
  const char* file = backslash != nullptr ? backslash + 1 : path;
  std::memcpy(module->name, file, std::strlen(file) + 1);  // MAX_PATH + 1 fits
  module->base = reinterpret_cast<std::uintptr_t>(region.AllocationBase);
  return true;
}

namespace {

constinit FaultHandler fault_handler = nullptr;
constinit LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

// The stack that a stack overflow leaves for its handler: room for the
// report.
constexpr ULONG kStackGuarantee = 64 * 1024;

FaultRecord Describe(const EXCEPTION_RECORD& exception) {
  FaultRecord record;
  record.code = exception.ExceptionCode;
  record.address = exception.ExceptionAddress;
  record.parameter_count = exception.NumberParameters < 2 ? exception.NumberParameters : 2;
  for (std::uint32_t i = 0; i < record.parameter_count; ++i) {
    record.parameters[i] = exception.ExceptionInformation[i];
  }
  return record;
}

// Entered by the system's UnhandledExceptionFilter for an exception that no
// frame handled, unless a debugger is attached, which then gets it instead.
LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  if (fault_handler != nullptr) {
    const FaultRecord record = Describe(*exception->ExceptionRecord);
    fault_handler(record);
  }
  // Not handled here: the filter that was in place before decides, and the
  // process most likely ends.
  RestoreCodePages();
  return previous_filter != nullptr ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallFaultHandler(FaultHandler handler) {
  fault_handler = handler;
  ULONG guarantee = kStackGuarantee;
  ::SetThreadStackGuarantee(&guarantee);
  previous_filter = ::SetUnhandledExceptionFilter(OnUnhandledException);
}

void RemoveFaultHandler() {
  ::SetUnhandledExceptionFilter(previous_filter);
  previous_filter = nullptr;
  fault_handler = nullptr;
}

// Not handled: the exception, raised for real, goes the way of every
// unhandled one and ends the process with its code.
void DeliverFault(const FaultRecord& record) {
  if (fault_handler != nullptr) fault_handler(record);
  ::RaiseException(record.code, EXCEPTION_NONCONTINUABLE, 0, nullptr);
  ::ExitProcess(record.code);  // not reached
}

}  // namespace platform
