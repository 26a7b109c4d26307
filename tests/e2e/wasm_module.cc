#include "tests/e2e/wasm_module.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {
namespace {

class Reader {
 public:
  explicit Reader(std::string bytes) : bytes_(std::move(bytes)) {}

  bool AtEnd() const { return at_ >= bytes_.size(); }
  std::size_t at() const { return at_; }
  void Seek(std::size_t at) { at_ = at; }
  void Skip(std::size_t count) { at_ += count; }

  std::uint8_t Byte() {
    if (AtEnd()) throw std::runtime_error("the module ends early");
    return static_cast<std::uint8_t>(bytes_[at_++]);
  }

  // An unsigned LEB128 number of at most 32 bits.
  std::uint32_t Number() {
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      const std::uint8_t byte = Byte();
      value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) return value;
    }
    throw std::runtime_error("a number of more than 32 bits");
  }

  void SkipName() { Skip(Number()); }
  void SkipLimits() {
    const std::uint32_t flags = Number();
    Number();
    if ((flags & 1) != 0) Number();
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

std::string ReadFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The index of the function named `name...` in the symbol map, or -1.
long SymbolIndex(const std::string& symbol_map, std::string_view name) {
  std::ifstream map(symbol_map);
  for (std::string line; std::getline(map, line);) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && std::string_view(line).substr(colon + 1).starts_with(name)) {
      return std::stol(line.substr(0, colon));
    }
  }
  return -1;
}

constexpr std::uint8_t kImportSection = 2;
constexpr std::uint8_t kCodeSection = 10;

// The number of functions the module imports: they come first in the
// numbering, before the bodies of the code section.
std::uint32_t CountImportedFunctions(Reader& in) {
  std::uint32_t functions = 0;
  for (std::uint32_t n = in.Number(); n > 0; --n) {
    in.SkipName();
    in.SkipName();
    switch (in.Byte()) {
      case 0: in.Number(), ++functions; break;    // a function: its type
      case 1: in.Byte(), in.SkipLimits(); break;  // a table
      case 2: in.SkipLimits(); break;             // a memory
      case 3: in.Skip(2); break;                  // a global: its type and mutability
      default: throw std::runtime_error("an import of an unknown kind");
    }
  }
  return functions;
}

}  // namespace

CodeRange WasmRoutine(const std::string& module_file, const std::string& symbol_map, std::string_view name) {
  const long index = SymbolIndex(symbol_map, name);
  if (index < 0) return {};
  Reader in(ReadFile(module_file));
  in.Skip(8);  // the magic number and the version
  std::uint32_t imported = 0;
  while (!in.AtEnd()) {
    const std::uint8_t id = in.Byte();
    const std::uint32_t size = in.Number();
    const std::size_t next = in.at() + size;
    if (id == kImportSection) imported = CountImportedFunctions(in);
    if (id == kCodeSection) {
      const std::uint32_t count = in.Number();
      for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t start = in.at();
        in.Skip(in.Number());
        if (i + imported == static_cast<std::uint32_t>(index)) return {start, in.at()};
      }
    }
    in.Seek(next);
  }
  return {};
}

}  // namespace e2e
