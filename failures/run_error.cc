#include "failures/run_error.h"

#include <cstdlib>
#include <new>

#include "console/io_status.h"
#include "failures/top_level.h"

namespace failures {

constinit EOutOfMemory* OutOfMemoryFailure = nullptr;
constinit EInvalidPointer* InvalidPointerFailure = nullptr;

namespace {

struct IoMessage {
  std::int32_t status;
  std::string_view message;
};

constexpr IoMessage kIoMessages[] = {
    {2, "File not found"},          {3, "Invalid filename"},          {4, "Too many open files"},
    {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
    {106, "Invalid numeric input"},
};

}  // namespace

EInOutError* MakeIoFailure() {
  const std::int32_t status = console::TakeIoStatus();
  EInOutError* failure = nullptr;
  for (const IoMessage& row : kIoMessages) {
    if (row.status == status) {
      failure = new EInOutError(row.message);
      break;
    }
  }
  if (failure == nullptr) failure = new EInOutError("I/O error %d", {status});
  failure->IoCode = status;
  return failure;
}

void RaiseRunError(RunErrorKind kind, const void* address) {
  Exception* failure = InvalidPointerFailure;
  if (kind == RunErrorKind::IoCheck) failure = MakeIoFailure();
  if (kind == RunErrorKind::OutOfMemory) failure = OutOfMemoryFailure;
  TopLevelHandler({failure, address});
}

namespace {

// The pre-made failures live in static storage: making them can fail no
// more than reporting them can.
alignas(EOutOfMemory) constinit unsigned char out_of_memory_storage[sizeof(EOutOfMemory)];
alignas(EInvalidPointer) constinit unsigned char invalid_pointer_storage[sizeof(EInvalidPointer)];

// A pre-made failure may be released only once the handling is removed.
template <class Failure>
void ReleasePremade(Failure*& failure) {
  failure->ReleaseAllowed = true;
  failure->Release();
  failure = nullptr;
}

}  // namespace

void InstallFailureHandling() {
  OutOfMemoryFailure = new (out_of_memory_storage) EOutOfMemory("Out of memory");
  InvalidPointerFailure = new (invalid_pointer_storage) EInvalidPointer("Invalid pointer operation");
}

void RemoveFailureHandling() {
  ReleasePremade(OutOfMemoryFailure);
  ReleasePremade(InvalidPointerFailure);
}

bool FailureHandlingInstalled() { return OutOfMemoryFailure != nullptr; }

}  // namespace failures

// The program's allocation: a request that cannot be met raises the
// pre-made out-of-memory failure, attributed to the caller; without the
// failure handling, before it is installed or after it is removed, nothing
// can report it and the run aborts. Release goes straight back to free,
// the counterpart of the malloc used here.
namespace {

void* Allocate(std::size_t size, const void* caller) {
  if (void* memory = std::malloc(size != 0 ? size : 1)) return memory;
  if (!failures::FailureHandlingInstalled()) std::abort();
  failures::RaiseRunError(failures::RunErrorKind::OutOfMemory, caller);
}

}  // namespace

void* operator new(std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new[](std::size_t size) { return Allocate(size, __builtin_return_address(0)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size != 0 ? size : 1); }
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
