// Where a routine lies in a WebAssembly module, from the module's file and
// the symbol map that the linker writes beside its loader (PROGRAM.symbols:
// one "index:name" line per function). Offsets count from the start of the
// module's file, as the failure report's do.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace e2e {

struct CodeRange {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;  // start == end: not found
};

// The body of the first function whose name begins with `name`.
CodeRange WasmRoutine(const std::string& module_file, const std::string& symbol_map, std::string_view name);

}  // namespace e2e
