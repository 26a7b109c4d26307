// The failure for a platform fault.
#pragma once

#include "failures/exception.h"
#include "platform/platform.h"

namespace failures {

// The failure of the fault table's row for the record's code, with
// PlatformRecord set to `record`. At most one platform fault is handled in a
// run, so the failure is made in static storage: handling a fault allocates
// nothing. It stays valid until the next call.
EExternal* MakeFaultFailure(const platform::FaultRecord& record);

}  // namespace failures
