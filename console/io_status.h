// The console streams' I/O status: the code of the last stream operation
// that failed, 0 when none did. Stream operations never throw; they leave a
// code here, and the one check at the end of each statement acts on it.
// The status belongs to the thread that runs the streams, and the program
// has only its main thread: one program-wide code is that thread's, with
// no thread-local storage to set up (which MinGW would emulate through
// libgcc and the threads library).
#pragma once

#include <cstdint>

namespace console {

extern constinit std::int32_t IoStatus;

// Stores a non-zero code, replacing what was there.
inline void SetIoStatus(std::int32_t code) { IoStatus = code; }

// Returns the code and resets it to 0.
inline std::int32_t TakeIoStatus() {
  const std::int32_t code = IoStatus;
  IoStatus = 0;
  return code;
}

}  // namespace console
