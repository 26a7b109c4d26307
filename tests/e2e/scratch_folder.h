// A folder of a test's own for the files it makes: under the tests'
// temporary folder, testing::TempDir(), which follows TEST_TMPDIR and
// TMPDIR, and removed with all it holds however the test ends, also when
// an assertion returns from it early.
//
//   const ScratchFolder scratch;
//   std::ofstream(scratch.path() / "input.txt") << "abc\n";
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace e2e {

// The start of the name of every file and folder that the tests make.
inline std::string ScratchTemplate() { return testing::TempDir() + "vektor-e2e-XXXXXX"; }

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string name = ScratchTemplate();
    if (mkdtemp(name.data()) == nullptr) throw std::runtime_error("no scratch folder can be made as " + name);
    path_ = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace e2e
