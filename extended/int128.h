// The widest integers of the program, Int128 and UInt128: exact sums and
// products of 32-bit components need up to 70 bits, an extended real is
// made from them, and the software model keeps its 128-bit products in
// them. CMake chooses their form (extended/integers/), the compiler's own
// 128-bit types where it has them and two 64-bit halves where it has none,
// as on 32-bit machines; only the chosen folder is on the include path.
#pragma once

#include "int128_form.h"
