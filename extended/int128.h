// The widest integer of the program: exact sums and products of 32-bit
// components need up to 70 bits, and an extended real is made from it.
#pragma once

namespace extended {

__extension__ typedef __int128 Int128;

}  // namespace extended
