// The check that ends every read or write statement of the dialogue.
#pragma once

namespace failures {

// Does nothing while IoStatus is 0; otherwise ends the run with the failure
// for that status. Never inlined: the failure is attributed to the place just
// after the call, so each statement has an address of its own.
[[gnu::noinline]] void CheckIoStatus();

}  // namespace failures
