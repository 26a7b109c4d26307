// Where every failure that nothing caught ends: it is reported, and the run
// ends with exit code 1.
#pragma once

#include "failures/exception.h"
#include "platform/platform.h"

namespace failures {

// For a raised failure that reached the top of the run.
[[noreturn]] void TopLevelHandler(const RaisedFailure& raised);

// For a platform fault, entered by the platform on the faulting thread.
// Returns, leaving the fault to the platform, while the failure handling is
// not installed.
void TopLevelFaultHandler(const platform::FaultRecord& record);

}  // namespace failures
