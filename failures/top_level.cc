#include "failures/top_level.h"

#include "failures/fault.h"
#include "failures/fpu.h"
#include "failures/report.h"
#include "failures/run.h"
#include "failures/run_error.h"

namespace failures {
namespace {

// Reports the failure and ends the run. A failure of the report itself
// (its pending output could not be written) comes back here and is
// reported in its place: the failed write left nothing pending, so that
// report goes through.
[[noreturn]] void ReportAndTerminate(const RaisedFailure& raised) {
  ReportFailure(*raised.failure, raised.address);
  TerminateRun(1);
}

}  // namespace

void TopLevelHandler(const RaisedFailure& raised) {
  ResetFpu();
  ReportAndTerminate(raised);
}

void TopLevelFaultHandler(const platform::FaultRecord& record) {
  if (!FailureHandlingInstalled()) return;
  // A pending floating-point fault would strike again at the next
  // floating-point operation.
  ResetFpu();
  ReportAndTerminate({MakeFaultFailure(record), record.address});
}

}  // namespace failures
