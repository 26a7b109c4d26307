// Run-time errors: the failures that the run-time itself raises for a
// failed I/O check or a failed allocation, and the failure handling that
// makes them ready.
#pragma once

#include <cstdint>

#include "failures/exception.h"

namespace failures {

enum class RunErrorKind : std::uint8_t {
  IoCheck = 0,         // a failed I/O check
  OutOfMemory = 1,     // an allocation that failed
  InvalidPointer = 2,  // a release of memory that was never handed out
};

// Raises the failure for `kind`, attributed to `address`: it goes straight
// to TopLevelHandler, since nothing in the program catches a failure.
[[noreturn]] void RaiseRunError(RunErrorKind kind, const void* address);

// A new EInOutError for the current I/O status, which it takes (resetting
// it to 0). Its message comes from the I/O message table, or is
// "I/O error <status>".
EInOutError* MakeIoFailure();

// Made in advance in static storage, so that running out of memory is
// reported without allocating; present while the failure handling is
// installed.
extern constinit EOutOfMemory* OutOfMemoryFailure;
extern constinit EInvalidPointer* InvalidPointerFailure;

void InstallFailureHandling();
void RemoveFailureHandling();
bool FailureHandlingInstalled();

}  // namespace failures
