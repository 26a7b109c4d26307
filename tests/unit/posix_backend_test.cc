// The POSIX backend's own loops and checks, run over system calls that
// each test scripts in place of the system's.
#include "platform/posix_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace {

using namespace std::string_literals;
using platform::posix::system_calls;

// What the next read or write call does: take up to `take` bytes (a read
// gives the bytes of `bytes`), or fail with `error`.
struct Step {
  ssize_t take = 0;
  int error = 0;  // the call fails, leaving this in errno
  std::string bytes;
};

Step Takes(ssize_t count) { return {count, 0, ""}; }
Step Gives(std::string bytes) { return {static_cast<ssize_t>(bytes.size()), 0, bytes}; }
Step Fails(int error) { return {-1, error, ""}; }

// A call past the end of its script fails with an error that no case
// expects, so that a loop that calls once too often ends and is seen.
constexpr int kPastTheScript = E2BIG;

struct System {
  std::deque<Step> script;
  std::vector<std::size_t> offered;  // the count of each call
  std::string written;
  std::string environment;  // NAME=value entries, each ended by a zero byte
  mode_t mode = S_IFCHR;
  int terminal = 1;
};

System sys;

ssize_t Run(std::size_t count) {
  sys.offered.push_back(count);
  if (sys.script.empty()) {
    errno = kPastTheScript;
    return -1;
  }
  const Step step = sys.script.front();
  sys.script.pop_front();
  errno = step.error;
  return std::min(step.take, static_cast<ssize_t>(count));
}

ssize_t ScriptedWrite(int, const void* bytes, std::size_t count) {
  const ssize_t n = Run(count);
  if (n > 0) sys.written.append(static_cast<const char*>(bytes), static_cast<std::size_t>(n));
  return n;
}

ssize_t ScriptedRead(int, void* buffer, std::size_t capacity) {
  const std::string bytes = sys.script.empty() ? "" : sys.script.front().bytes;
  const ssize_t n = Run(capacity);
  if (n > 0) std::memcpy(buffer, bytes.data(), static_cast<std::size_t>(n));
  return n;
}

int ScriptedFstat(int, struct stat* status) {
  *status = {};
  status->st_mode = sys.mode;
  return 0;
}

int ScriptedIsatty(int) { return sys.terminal; }

// Looks `name` up as the C library does, in entries that lie side by side.
char* ScriptedGetenv(const char* name) {
  const std::size_t length = std::strlen(name);
  for (std::size_t at = 0; at < sys.environment.size(); at = sys.environment.find('\0', at) + 1) {
    if (sys.environment.compare(at, length, name) == 0 && sys.environment[at + length] == '=') {
      return sys.environment.data() + at + length + 1;
    }
  }
  return nullptr;
}

class PosixBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = system_calls;
    sys = System{};
    system_calls = {ScriptedRead, ScriptedWrite, ScriptedFstat, ScriptedIsatty, ScriptedGetenv};
  }
  void TearDown() override { system_calls = saved_; }

 private:
  platform::posix::SystemCalls saved_{};
};

constexpr platform::Handle kOutput = 1;

TEST_F(PosixBackendTest, WriteHandsOverEveryByteOrFails) {
  struct Case {
    const char* what;
    std::vector<Step> script;
    bool ok;
    std::int32_t last_error;  // where !ok
    std::string written;
    std::vector<std::size_t> offered;
  };
  const Case cases[] = {
      {"one write takes all", {Takes(8)}, true, 0, "abcdefgh", {8}},
      {"a short write: the next call writes the rest", {Takes(3), Takes(2), Takes(3)}, true, 0, "abcdefgh", {8, 5, 3}},
      {"an interrupted write is made again", {Fails(EINTR), Takes(8)}, true, 0, "abcdefgh", {8, 8}},
      {"interrupted after a short write", {Takes(5), Fails(EINTR), Takes(3)}, true, 0, "abcdefgh", {8, 3, 3}},
      {"a write that takes nothing fails with EIO, once", {Takes(0)}, false, EIO, "", {8}},
      {"a refused write fails with its error, 1 for EPERM", {Fails(EPERM)}, false, 1, "", {8}},
      {"a failure that left errno 0 is EIO", {Fails(0)}, false, EIO, "", {8}},
      {"a failure after a short write", {Takes(6), Fails(ENOSPC)}, false, ENOSPC, "abcdef", {8, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sys = System{};
    sys.script.assign(c.script.begin(), c.script.end());
    EXPECT_EQ(platform::WriteFile(kOutput, "abcdefgh", 8), c.ok);
    if (!c.ok) {
      EXPECT_EQ(platform::GetLastError(), c.last_error) << "the error of the failed write";
    }
    EXPECT_EQ(sys.written, c.written) << "the bytes handed to the system";
    EXPECT_EQ(sys.offered, c.offered) << "the count offered to each write call";
  }
}

TEST_F(PosixBackendTest, ReadRetriesAnInterruptedCall) {
  struct Case {
    const char* what;
    std::vector<Step> script;
    bool ok;
    std::string read;         // where ok
    std::int32_t last_error;  // where !ok
    std::size_t calls;
  };
  const Case cases[] = {
      {"one read", {Gives("12\r\n")}, true, "12\r\n", 0, 1},
      {"interrupted twice, then read", {Fails(EINTR), Fails(EINTR), Gives("7\n")}, true, "7\n", 0, 3},
      {"end of file", {Takes(0)}, true, "", 0, 1},
      {"a failure is not retried", {Fails(ECONNRESET)}, false, "", ECONNRESET, 1},
      {"a failure that left errno 0 is EIO", {Fails(0)}, false, "", EIO, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sys = System{};
    sys.script.assign(c.script.begin(), c.script.end());
    char buffer[128];
    std::uint32_t count = 99;
    EXPECT_EQ(platform::ReadFile(0, buffer, sizeof buffer, &count), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(buffer, count), c.read) << "the bytes read";
    } else {
      EXPECT_EQ(count, 0u) << "the count of a failed read";
      EXPECT_EQ(platform::GetLastError(), c.last_error) << "the error of the failed read";
    }
    EXPECT_EQ(sys.offered.size(), c.calls) << "the read calls made";
  }
}

// What standard output gets of the Windows-1251 letter А (C0 hex): the byte
// itself, or the letter in UTF-8 (D0 90) for a terminal that shows UTF-8.
std::string OutputOfLetterA(std::uint32_t code_page = 1251) {
  platform::SetConsoleOutputCP(code_page);
  const platform::Handle output = platform::GetStdHandle(platform::StdStream::Output);
  sys.script = {Takes(1), Takes(2)};
  sys.written.clear();
  platform::WriteFile(output, "\xC0", 1);
  return sys.written;
}

const std::string kUtf8 = "\xD0\x90";
const std::string kWindows1251 = "\xC0";

TEST_F(PosixBackendTest, TerminalShowsUtf8WhereTheLocaleNamesIt) {
  struct Case {
    std::string environment;  // entries each ended by a zero byte
    std::string output;
  };
  const Case cases[] = {
      {"LANG=ru_RU.UTF-8\0"s, kUtf8},
      {"LANG=C.utf8\0"s, kUtf8},
      {"LANG=ru_RU.Utf-8@cyrillic\0"s, kUtf8},
      {"LANG=ru_RU.UTF-8x\0"s, kWindows1251},
      {"LANG=ru_RU.UTF-\0"s, kWindows1251},
      {"LANG=ru_RU.UTF-7\0"s, kWindows1251},
      {"LANG=C.UTF7\0"s, kWindows1251},
      {"LANG=ru_RU.KOI8\0"s, kWindows1251},
      {"LANG=ru_RU.CP1251\0"s, kWindows1251},
      {"LANG=ru_RU@euro.UTF-8\0"s, kWindows1251},
      // The value ends at its zero byte, though the next entry names UTF-8.
      {"LANG=C\0X=a.UTF-8\0"s, kWindows1251},
      {"LANG=\0X=a.UTF-8\0"s, kWindows1251},
      {""s, kWindows1251},
      // The first of LC_ALL, LC_CTYPE and LANG that is set and not empty.
      {"LANG=C.UTF-8\0LC_ALL=C\0"s, kWindows1251},
      {"LC_ALL=\0LC_CTYPE=C.UTF-8\0LANG=C\0"s, kUtf8},
      {"LC_CTYPE=POSIX\0LANG=ru_RU.UTF-8\0"s, kWindows1251},
      {"LC_ALL=ru_RU.UTF-8\0LC_CTYPE=C\0"s, kUtf8},
  };
  for (const Case& c : cases) {
    std::string shown = c.environment;
    std::replace(shown.begin(), shown.end(), '\0', ' ');
    SCOPED_TRACE("environment: " + shown);
    sys.environment = c.environment;
    EXPECT_EQ(OutputOfLetterA(), c.output);
  }
}

TEST_F(PosixBackendTest, OnlyATerminalIsConverted) {
  sys.environment = "LANG=ru_RU.UTF-8\0"s;
  EXPECT_EQ(OutputOfLetterA(), kUtf8) << "a terminal";
  sys.terminal = 0;
  EXPECT_EQ(OutputOfLetterA(), kWindows1251) << "a character device that is not a terminal";
  sys.terminal = 1;
  sys.mode = S_IFREG;
  EXPECT_EQ(OutputOfLetterA(), kWindows1251) << "a file";
  sys.mode = S_IFCHR;
  EXPECT_EQ(OutputOfLetterA(866), kWindows1251) << "output code page 866";
}

}  // namespace

namespace {

// The module of an address, as the report names it: the file name of the
// program that holds it, without its directory, and the start of its
// image.
TEST(LinuxModules, FindModuleNamesTheProgramByItsFileName) {
  platform::ModuleInfo module;
  const auto* address = reinterpret_cast<const void*>(&OutputOfLetterA);
  ASSERT_TRUE(platform::FindModule(address, &module));
  EXPECT_STREQ(module.name, "vektor_backend_tests");
  EXPECT_LE(module.base, reinterpret_cast<std::uintptr_t>(address));
  EXPECT_EQ(module.base % 4096, 0u) << "the image starts on a page";

  EXPECT_FALSE(platform::FindModule(reinterpret_cast<const void*>(16), &module)) << "an address in no module";
  EXPECT_STREQ(module.name, "");
}

}  // namespace
