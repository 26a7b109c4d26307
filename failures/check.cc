#include "failures/check.h"

#include "console/io_status.h"
#include "failures/run_error.h"

namespace failures {

void CheckIoStatus() {
  // The return address is the place just after this call in the statement
  // that failed.
  if (console::IoStatus != 0) RaiseRunError(RunErrorKind::IoCheck, __builtin_return_address(0));
}

}  // namespace failures
