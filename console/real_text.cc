// Stand-in until the digit-exact conversion lands: the value rounded half
// away from zero to two decimals, in the same field layout.
#include "console/real_text.h"

#include "console/output.h"

namespace console {

void WriteReal(ConsoleText& stream, Extended x, std::int32_t width, std::int32_t) {
  const bool negative = x < 0;
  const Extended scaled = (negative ? -x : x) * 100 + 0.5L;
  const auto hundredths = static_cast<std::int64_t>(scaled);
  char text[32];
  std::size_t n = 0;
  if (negative) text[n++] = '-';
  const IntegerText whole = IntegerToText(hundredths / 100);
  for (const char c : whole.view()) text[n++] = c;
  text[n++] = '.';
  text[n++] = static_cast<char>('0' + hundredths % 100 / 10);
  text[n++] = static_cast<char>('0' + hundredths % 10);
  WriteText(stream, std::string_view(text, n), width);
}

}  // namespace console
