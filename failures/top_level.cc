#include "failures/top_level.h"

#include "failures/fault.h"
#include "failures/fpu.h"
#include "failures/report.h"
#include "failures/run.h"
#include "failures/run_error.h"

namespace failures {
namespace {

// Reports the failure; a failure of the report itself (its pending output
// could not be written) is reported in its place.
[[noreturn]] void ReportAndTerminate(RaisedFailure raised) {
  for (;;) {
    try {
      ReportFailure(*raised.failure, raised.address);
      break;
    } catch (const RaisedFailure& instead) {
      raised = instead;
    }
  }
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
