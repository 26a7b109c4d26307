// Runs the built program as a child process with its standard streams on
// files, pipes or a pseudo-terminal, and collects what it wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

enum class Channel {
  File,        // a disk file
  Pipe,        // a pipe, fed or drained while the program runs
  Closed,      // the descriptor is not open
  DevNull,     // /dev/null, a character device
  DevFull,     // /dev/full: a character device whose writes fail (ENOSPC)
  BrokenPipe,  // output only: a pipe whose reader has gone (EPIPE)
  Directory,   // a directory, which opens but cannot be read or written
};

struct Outcome {
  std::string out;     // standard output
  std::string err;     // standard error
  int exit_code = -1;  // -1 when ended by a signal
  int signal = 0;
  std::vector<std::size_t> writes;  // the size of each write to standard output
  std::string observer_log;         // what the preloaded observer wrote
};

// Which program to run, and how: the built program by default.
struct Command {
  const char* program = nullptr;  // nullptr: the program under test
  const char* argument = nullptr;
  bool error_to_output = false;    // standard error goes where standard output goes
  bool error_to_pipe = false;      // standard error is a pipe rather than a file
  bool error_reader_gone = false;  // standard error is a pipe whose reader has gone
  // The observer preloaded into the program: the write recorder by default.
  // Whatever it logs ends up in Outcome::observer_log.
  const char* observer = nullptr;
  // "NAME=VALUE" entries added to the program's environment.
  std::vector<std::string> environment;
  // As a parent may leave them: signals blocked from the program's start,
  // and a limit on the size of the files it writes (-1: none).
  std::vector<int> blocked_signals;
  long file_size_limit = -1;
  // Input that waits until the program runs: once its first output has
  // arrived on the output pipe, `once_running` is called with its process
  // id, and then `held_input` is fed.
  std::function<void(int pid)> once_running;
  std::string held_input;
  // The locale variables of the run, nullptr for one that is not set: by
  // default none is, which is the C locale.
  const char* lc_all = nullptr;
  const char* lc_ctype = nullptr;
  const char* lang = nullptr;
};

Outcome RunProgram(std::string_view input, Channel in = Channel::File, Channel out = Channel::File,
                   const Command& command = {});

// The target whose programs are under test. By default these are the
// programs of this build, run directly. VEKTOR_TARGET names another target
// ("linux", "aarch64", "windows", "windows32", "web", "i386", "armhf");
// VEKTOR_TARGET_PROGRAM and
// VEKTOR_TARGET_FAULT_PROBE then name its program and fault probe, which run
// through the command in VEKTOR_TARGET_RUNNER: words separated by blanks,
// such as "wine" or "qemu-aarch64 -L /usr/aarch64-linux-gnu"; none, or
// empty, runs them directly.
enum class Target : std::uint8_t {
  Linux,      // x86-64 Linux
  Aarch64,    // aarch64 Linux
  Windows,    // x86-64 Windows
  Windows32,  // 32-bit (i686) Windows
  Web,        // WebAssembly, run by node
  I386,       // i386 Linux
  Armhf,      // 32-bit ARM Linux
};
Target TargetUnderTest();
// True where the target under test is Windows, of either width.
bool WindowsUnderTest();
// True where it is Linux, on whichever processor.
bool LinuxUnderTest();
// True where it is ARM, on which an integer division by zero gives 0.
bool ArmUnderTest();
const char* ProgramUnderTest();
const char* FaultProbe();

// True while the programs under test are those of this build, the only ones
// into which an observer can be preloaded: a runner such as an emulator is a
// program of its own, and a preloaded library would go into it, and another
// target's program, even one run directly, is built for another processor.
// Without an observer Outcome::writes and Outcome::observer_log stay empty.
bool CanObserve();

// A file of the target's own system, such as its dynamic loader, where this
// machine holds it: under the root that the runner's "-L ROOT" names, if
// it names one.
std::string TargetSystemFile(const std::string& path);
// True where the programs under test count the lines their runs reach, and
// write the counts as they end, with the memory and the file-size limit of
// the run.
bool CountsCoverage();
inline constexpr const char* kCountsCoverage = "the coverage counts take memory and file space of the run's own";

// True where the writes of the program under test can be recorded: also
// under node, a program of this machine whose writes to standard output are
// those of the module it runs.
bool CanRecordWrites();

// Why a test of the file that the program was started from does not apply
// to the web program: its script loads vektor.wasm from beside itself, and
// its reports name that module whatever the script's file is called.
inline constexpr const char* kWebModule = "the web program's module is vektor.wasm, beside its script";

// A failure of a standard stream, which each platform numbers its own way.
enum class StreamFailure {
  DeviceFull,     // a write to a device that is full
  ReaderGone,     // a write to a pipe whose reader has gone
  DirectoryRead,  // a read of a directory
  // Standard output on a directory: on POSIX and the web its type cannot
  // be told and it does not open; under Wine it opens, and its writes fail.
  DirectoryOutput,
};
// The report's message for it, "I/O error <number>.", as a pattern.
std::string IoErrorPattern(StreamFailure failure);

// A run on a pseudo-terminal that answers the program's prompts: the
// terminal is in line mode without echo or output processing, so the bytes
// read back are exactly those the program wrote. Standard error goes to
// the terminal too when the command says so.
class TerminalSession {
 public:
  explicit TerminalSession(const Command& command = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Reads output until all that the program has written since its start
  // is `expected`. False as soon as what has been read departs from
  // `expected` or goes beyond it, and when the program closes the terminal,
  // or falls silent for long, before all of it has come. Everything read is
  // appended to output().
  bool ReadUntilShown(std::string_view expected);
  // Types one line; "\n" is appended.
  void TypeLine(std::string_view line);
  // Reads the rest of the output and waits for the program to end.
  Outcome Finish();

  const std::string& output() const { return output_; }

 private:
  // For the note of the last run: how far the session has got.
  void DescribeProgress(std::ostream& os) const;

  int master_ = -1;
  int pid_ = -1;
  int log_fd_ = -1;
  int err_fd_ = -1;
  std::string output_;
};

}  // namespace e2e
