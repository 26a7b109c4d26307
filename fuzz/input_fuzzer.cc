// Arbitrary bytes as standard input for the dialogue's twelve component
// reads and its final wait; every value and every status must agree with
// the plain model. The first byte picks the size of the reads.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/input.h"
#include "console/io_status.h"
#include "fuzz/token_model.h"
#include "platform/memory_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t read_size = data[0] % 130 + 1;  // 1 to 130 bytes per read
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  platform::memory::Reset();
  platform::memory::SetInput(input, read_size);
  console::MarkStreamsClosed();
  console::IoStatus = 0;

  fuzz::TokenModel model(input);
  for (int component = 0; component < 12; ++component) {
    const std::int32_t value = console::ReadInteger(console::ConsoleIn);
    console::SkipRestOfLine(console::ConsoleIn);
    const std::int32_t status = console::TakeIoStatus();
    const fuzz::ModelRead expected = model.ReadLine();
    if (status != expected.status || (status == 0 && value != expected.value)) std::abort();
  }
  console::SkipRestOfLine(console::ConsoleIn);
  model.SkipLine();
  if (console::TakeIoStatus() != 0) std::abort();
  return 0;
}
