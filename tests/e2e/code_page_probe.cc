// A test program that writes every byte through the program's platform
// after setting the output code page as the dialogue does: the 256 bytes
// 00 to FF in one write, then the same bytes five times over in another.
#include <cstdint>

#include "platform/platform.h"

int main() {
  platform::SetConsoleOutputCP(1251);
  unsigned char bytes[5 * 256];
  for (std::uint32_t i = 0; i < sizeof bytes; ++i) bytes[i] = static_cast<unsigned char>(i);
  const platform::Handle out = platform::GetStdHandle(platform::StdStream::Output);
  const bool written = platform::WriteFile(out, bytes, 256) && platform::WriteFile(out, bytes, sizeof bytes);
  return written ? 0 : 1;
}
