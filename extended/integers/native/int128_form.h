// The compiler's own 128-bit integers.
#pragma once

namespace extended {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

}  // namespace extended
