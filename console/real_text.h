// Fixed-point text of extended reals.
#pragma once

#include <cstdint>

#include "console/console_text.h"
#include "console/extended.h"

namespace console {

// Writes the text of `x` with `decimals` decimals, right-aligned in a field
// of `width` characters.
void WriteReal(ConsoleText& stream, Extended x, std::int32_t width, std::int32_t decimals);

}  // namespace console
