// Where every failure that nothing caught ends: it is reported, and the run
// ends with exit code 1.
#pragma once

#include "failures/exception.h"
#include "platform/platform.h"

namespace failures {

// For a raised failure. No frame between the failure and the top of the
// run has anything to clean up, so the stack is not unwound: the report is
// written from where the failure was raised.
[[noreturn]] void TopLevelHandler(const RaisedFailure& raised);

// For a platform fault, entered by the platform on the faulting thread.
// Returns, leaving the fault to the platform, while the failure handling is
// not installed.
void TopLevelFaultHandler(const platform::FaultRecord& record);

}  // namespace failures
