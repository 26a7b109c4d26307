#include "tests/e2e/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tests/e2e/last_run.h"
#include "tests/e2e/scratch_folder.h"
#include "tests/e2e/text_check.h"

namespace e2e {
namespace {

// How long a test waits for a sign of life from a program before it takes
// the program to hang: far longer than a run takes with every core busy.
constexpr int kPatienceMs = 30000;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::to_string(errno));
}

// An unlinked temporary file, open for reading and writing: nothing is
// left of it however the test ends.
int TempFile() {
  std::string name = ScratchTemplate();
  const int fd = mkstemp(name.data());
  Check(fd >= 0, "mkstemp");
  unlink(name.c_str());
  return fd;
}

// The whole file, read without moving its offset, which a running program
// that writes to it shares.
std::string ReadAll(int fd) {
  std::string all;
  char chunk[4096];
  for (;;) {
    const ssize_t n = pread(fd, chunk, sizeof chunk, static_cast<off_t>(all.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return all;
    all.append(chunk, static_cast<std::size_t>(n));
  }
}

std::vector<std::size_t> ParseWriteLog(const std::string& log) {
  std::vector<std::size_t> sizes;
  std::size_t value = 0;
  for (const char c : log) {
    if (c == '\n') {
      sizes.push_back(value);
      value = 0;
    } else {
      value = value * 10 + static_cast<std::size_t>(c - '0');
    }
  }
  return sizes;
}

// Where a standard stream of a run is, for its note.
const char* Place(Channel channel) {
  switch (channel) {
    case Channel::File: return "a file";
    case Channel::Pipe: return "a pipe";
    case Channel::Closed: return "nothing: not open";
    case Channel::DevNull: return "/dev/null";
    case Channel::DevFull: return "/dev/full";
    case Channel::BrokenPipe: return "a pipe whose reader has gone";
    case Channel::Directory: return "a directory";
  }
  return "?";
}

std::string DescribeChannels(std::string_view input, Channel in, Channel out, const Command& command) {
  std::string text = std::string("input from ") + Place(in);
  if (in == Channel::File || in == Channel::Pipe) text += " of " + Quoted(std::string(input));
  if (!command.held_input.empty()) text += ", then once running " + Quoted(command.held_input);
  text += std::string("; output to ") + Place(out) + "; standard error to ";
  if (command.error_to_output) return text + "the output";
  if (command.error_reader_gone) return text + "a pipe whose reader has gone";
  return text + (command.error_to_pipe ? "a pipe" : "a file");
}

// In the child: what a parent may leave to the program it starts, as the
// command asks; and no core file from a run that a signal ends.
void SetInheritance(const Command& command) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : command.blocked_signals) sigaddset(&blocked, signal);
  sigprocmask(SIG_BLOCK, &blocked, nullptr);
  if (command.file_size_limit >= 0) {
    const rlimit limit{static_cast<rlim_t>(command.file_size_limit), static_cast<rlim_t>(command.file_size_limit)};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  for (const std::string& entry : command.environment) putenv(const_cast<char*>(entry.c_str()));
}

// The words of VEKTOR_TARGET_RUNNER, the command that runs the programs of
// another target; none when it is unset or empty.
std::vector<std::string> RunnerWords() {
  const char* runner = std::getenv("VEKTOR_TARGET_RUNNER");
  std::istringstream text(runner != nullptr ? runner : "");
  std::vector<std::string> words;
  for (std::string word; text >> word;) words.push_back(word);
  return words;
}

// The command line of one run: the runner's words, then the program and its
// argument. Made before the fork, so that the child, between the fork and
// the exec, only moves descriptors and sets its environment.
class CommandLine {
 public:
  explicit CommandLine(const Command& command) : words_(RunnerWords()) {
    words_.emplace_back(command.program != nullptr ? command.program : ProgramUnderTest());
    if (command.argument != nullptr) words_.emplace_back(command.argument);
    for (std::string& word : words_) argv_.push_back(word.data());
    argv_.push_back(nullptr);
  }
  char* const* argv() const { return argv_.data(); }
  const std::vector<std::string>& words() const { return words_; }

 private:
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

// In the child: puts the descriptors in `sources` (-1: leave closed) on 0, 1
// and 2, puts the write log on 100, and starts the program with `observer`
// preloaded (none: nullptr). Sources are first moved above 2, so that none
// is overwritten by another's dup2.
[[noreturn]] void ExecProgram(const int (&sources)[3], int log_fd, const Command& command, const CommandLine& line,
                              const char* observer) {
  int high[3];
  for (int i = 0; i < 3; ++i) high[i] = sources[i] >= 0 ? fcntl(sources[i], F_DUPFD, 10) : -1;
  if (dup2(log_fd, 100) < 0) _exit(127);
  for (int i = 0; i < 3; ++i) {
    if (high[i] >= 0) {
      dup2(high[i], i);
    } else {
      close(i);
    }
  }
  signal(SIGPIPE, SIG_DFL);
  const char* const locale[][2] = {{"LC_ALL", command.lc_all}, {"LC_CTYPE", command.lc_ctype}, {"LANG", command.lang}};
  for (const auto& [name, value] : locale) {
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  SetInheritance(command);
  if (observer != nullptr) {
    setenv("LD_PRELOAD", observer, 1);
    setenv("VEKTOR_WRITE_LOG", "100", 1);
    // A sanitizer runtime in the program must tolerate the preloaded recorder.
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);
  }
  execvp(line.argv()[0], line.argv());
  _exit(127);
}

// The observer to preload for `command`, where one can be.
const char* ObserverOf(const Command& command) {
  if (command.observer == nullptr) return CanRecordWrites() ? VEKTOR_WRITE_RECORDER : nullptr;
  return CanObserve() ? command.observer : nullptr;
}

// The file of the target's that `variable` names, or `own`, this build's,
// while the programs under test are this build's.
const char* TargetFile(const char* variable, const char* own) {
  if (std::getenv("VEKTOR_TARGET_PROGRAM") == nullptr) return own;
  const char* file = std::getenv(variable);
  if (file == nullptr) throw std::runtime_error(std::string(variable) + " is not set");
  return file;
}

void DecodeStatus(int status, Outcome& outcome) {
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
}

int WaitFor(int pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) Check(errno == EINTR, "waitpid");
  return status;
}

// The end of a run: how the program ended, its standard error where that
// went to a file (`err_file`, else -1), and the note of the run's end.
void EndOfRun(int pid, int err_file, Outcome& outcome) {
  DecodeStatus(WaitFor(pid), outcome);
  if (err_file >= 0) outcome.err = ReadAll(err_file);
  NoteRunEnded(outcome);
}

int OpenDevice(const char* path, int flags) {
  const int fd = open(path, flags | O_CLOEXEC);
  Check(fd >= 0, path);
  return fd;
}

// Feeds `input` to `in_fd` and drains `out_fd` into `outcome.out` and
// `err_fd` into `outcome.err` until the program closes them; any of them
// may be -1. The command's held input follows once output has arrived.
void Pump(std::string_view input, int in_fd, int out_fd, int err_fd, const Command& command, int pid,
          Outcome& outcome) {
  bool holding = command.once_running != nullptr || !command.held_input.empty();
  int drains[2] = {out_fd, err_fd};
  std::string* sinks[2] = {&outcome.out, &outcome.err};
  // Invariant: the bytes of `input` before `sent` have been fed.
  std::size_t sent = 0;
  for (;;) {
    // Held input waits for output that a program which closed its output
    // will never give.
    const bool drained = drains[0] < 0 && drains[1] < 0;
    if (in_fd >= 0 && sent == input.size() && (!holding || drained)) {
      close(in_fd);
      in_fd = -1;
    }
    if (in_fd < 0 && drained) return;
    pollfd fds[3] = {{sent < input.size() ? in_fd : -1, POLLOUT, 0}, {drains[0], POLLIN, 0}, {drains[1], POLLIN, 0}};
    if (poll(fds, 3, kPatienceMs) <= 0) throw std::runtime_error("the program does not finish");
    if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) {
      const ssize_t n = write(in_fd, input.data() + sent, input.size() - sent);
      sent = n > 0 ? sent + static_cast<std::size_t>(n) : input.size();
    }
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char chunk[4096];
      const ssize_t n = read(drains[i], chunk, sizeof chunk);
      if (n <= 0) {
        close(drains[i]);
        drains[i] = -1;
        continue;
      }
      sinks[i]->append(chunk, static_cast<std::size_t>(n));
      if (holding && i == 0) {
        holding = false;
        if (command.once_running != nullptr) command.once_running(pid);
        input = command.held_input;
        sent = 0;
      }
    }
  }
}

}  // namespace

Target TargetUnderTest() {
  static constexpr struct {
    const char* name;
    Target target;
  } kTargets[] = {{"linux", Target::Linux},         {"aarch64", Target::Aarch64}, {"windows", Target::Windows},
                  {"windows32", Target::Windows32}, {"web", Target::Web},         {"i386", Target::I386},
                  {"armhf", Target::Armhf}};
  const char* name = std::getenv("VEKTOR_TARGET");
  if (name == nullptr) name = VEKTOR_BUILD_TARGET;
  for (const auto& t : kTargets) {
    if (std::strcmp(name, t.name) == 0) return t.target;
  }
  throw std::runtime_error(std::string("no such target: ") + name);
}

bool WindowsUnderTest() { return TargetUnderTest() == Target::Windows || TargetUnderTest() == Target::Windows32; }

bool LinuxUnderTest() {
  const Target target = TargetUnderTest();
  return target == Target::Linux || target == Target::Aarch64 || target == Target::I386 || target == Target::Armhf;
}

bool ArmUnderTest() { return TargetUnderTest() == Target::Aarch64 || TargetUnderTest() == Target::Armhf; }

const char* ProgramUnderTest() { return TargetFile("VEKTOR_TARGET_PROGRAM", VEKTOR_PROGRAM); }

const char* FaultProbe() { return TargetFile("VEKTOR_TARGET_FAULT_PROBE", FAULT_PROBE); }

bool CanObserve() { return std::getenv("VEKTOR_TARGET_PROGRAM") == nullptr && RunnerWords().empty(); }

std::string TargetSystemFile(const std::string& path) {
  const std::vector<std::string> words = RunnerWords();
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (words[i] == "-L") return words[i + 1] + path;
  }
  return path;
}
bool CountsCoverage() { return VEKTOR_COUNTS_COVERAGE && CanObserve(); }

bool CanRecordWrites() { return CanObserve() || TargetUnderTest() == Target::Web; }

std::string IoErrorPattern(StreamFailure failure) {
  const bool windows = WindowsUnderTest();
  const char* number = "";
  switch (failure) {
    case StreamFailure::DeviceFull:  // ERROR_DISK_FULL; ENOSPC
      number = windows ? "112" : "28";
      break;
    // Windows gives ERROR_NO_DATA (232), Wine ERROR_PIPE_NOT_CONNECTED
    // (233); Linux EPIPE.
    case StreamFailure::ReaderGone: number = windows ? "[0-9]+" : "32"; break;
    case StreamFailure::DirectoryRead:  // ERROR_INVALID_FUNCTION; EISDIR
      number = windows ? "1" : "21";
      break;
    case StreamFailure::DirectoryOutput:  // ERROR_INVALID_HANDLE; the open's own code
      number = windows ? "6" : "105";
      break;
  }
  return std::string("I/O error ") + number + "\\.";
}

Outcome RunProgram(std::string_view input, Channel in, Channel out, const Command& command) {
  int child_fds[3] = {-1, -1, -1};
  int feed = -1;
  int drain = -1;
  int out_file = -1;
  if (in == Channel::File) {
    child_fds[0] = TempFile();
    Check(write(child_fds[0], input.data(), input.size()) == static_cast<ssize_t>(input.size()), "write input");
    lseek(child_fds[0], 0, SEEK_SET);
  } else if (in == Channel::Pipe) {
    int p[2];
    Check(pipe2(p, O_CLOEXEC) == 0, "pipe");
    child_fds[0] = p[0];
    feed = p[1];
  } else if (in == Channel::DevNull) {
    child_fds[0] = OpenDevice("/dev/null", O_RDONLY);
  } else if (in == Channel::Directory) {
    child_fds[0] = OpenDevice("/", O_RDONLY);
  }
  if (out == Channel::File) {
    out_file = child_fds[1] = TempFile();
  } else if (out == Channel::Pipe || out == Channel::BrokenPipe) {
    int p[2];
    Check(pipe2(p, O_CLOEXEC) == 0, "pipe");
    child_fds[1] = p[1];
    drain = p[0];
    if (out == Channel::BrokenPipe) {
      close(drain);
      drain = -1;
    }
  } else if (out == Channel::DevNull) {
    child_fds[1] = OpenDevice("/dev/null", O_WRONLY);
  } else if (out == Channel::DevFull) {
    child_fds[1] = OpenDevice("/dev/full", O_WRONLY);
  } else if (out == Channel::Directory) {
    child_fds[1] = OpenDevice("/", O_RDONLY);
  }
  int err_drain = -1;
  const bool error_on_pipe = !command.error_to_output && (command.error_to_pipe || command.error_reader_gone);
  if (command.error_to_output) {
    child_fds[2] = child_fds[1];
  } else if (error_on_pipe) {
    int p[2];
    Check(pipe2(p, O_CLOEXEC) == 0, "pipe");
    child_fds[2] = p[1];
    err_drain = p[0];
    if (command.error_reader_gone) {
      close(err_drain);
      err_drain = -1;
    }
  } else {
    child_fds[2] = TempFile();
  }
  const int log_fd = TempFile();

  const CommandLine line(command);
  const char* observer = ObserverOf(command);
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) ExecProgram(child_fds, log_fd, command, line, observer);
  const int err_file = command.error_to_output || error_on_pipe ? -1 : child_fds[2];
  for (int i = 0; i < 2; ++i) {
    if (child_fds[i] >= 0 && child_fds[i] != out_file) close(child_fds[i]);
  }
  if (error_on_pipe) close(child_fds[2]);
  NoteRunStarted(line.words(), DescribeChannels(input, in, out, command));
  Outcome outcome;
  try {
    Pump(input, feed, drain, err_drain, command, pid, outcome);
  } catch (...) {
    // A program that hangs is ended here, and its note tells what it had
    // written by then.
    kill(pid, SIGKILL);
    EndOfRun(pid, err_file, outcome);
    throw;
  }
  EndOfRun(pid, err_file, outcome);
  if (err_file >= 0) close(err_file);
  if (out_file >= 0) {
    outcome.out = ReadAll(out_file);
    close(out_file);
  }
  outcome.observer_log = ReadAll(log_fd);
  outcome.writes = ParseWriteLog(outcome.observer_log);
  close(log_fd);
  return outcome;
}

TerminalSession::TerminalSession(const Command& command) {
  int slave = -1;
  termios mode{};
  cfmakeraw(&mode);
  mode.c_lflag |= ICANON;  // input arrives line by line, as typed
  mode.c_iflag |= ICRNL;
  mode.c_cc[VMIN] = 1;
  Check(openpty(&master_, &slave, nullptr, &mode, nullptr) == 0, "openpty");
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  log_fd_ = TempFile();
  err_fd_ = TempFile();
  const CommandLine line(command);
  const char* observer = ObserverOf(command);
  pid_ = fork();
  Check(pid_ >= 0, "fork");
  if (pid_ == 0) {
    setsid();
    ExecProgram({slave, slave, command.error_to_output ? slave : err_fd_}, log_fd_, command, line, observer);
  }
  close(slave);
  NoteRunStarted(line.words(), command.error_to_output ? "on a terminal, with standard error" : "on a terminal");
  NoteRunInProgress([this](std::ostream& os) { DescribeProgress(os); });
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Outcome outcome;
    EndOfRun(pid_, err_fd_, outcome);
  }
  if (master_ >= 0) close(master_);
  if (log_fd_ >= 0) close(log_fd_);
  if (err_fd_ >= 0) close(err_fd_);
}

bool TerminalSession::ReadUntilShown(std::string_view expected) {
  for (;;) {
    // A wrong byte, or one too many, stays so whatever follows: no need
    // to wait for more.
    if (output_.size() >= expected.size()) return output_ == expected;
    if (!expected.starts_with(output_)) return false;
    pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, kPatienceMs) <= 0) return false;
    char chunk[4096];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) return false;
    output_.append(chunk, static_cast<std::size_t>(n));
  }
}

void TerminalSession::TypeLine(std::string_view line) {
  std::string typed(line);
  typed += '\n';
  Check(write(master_, typed.data(), typed.size()) == static_cast<ssize_t>(typed.size()), "type");
}

Outcome TerminalSession::Finish() {
  Outcome outcome;
  EndOfRun(pid_, err_fd_, outcome);
  pid_ = -1;
  // The terminal keeps what the program wrote after the last read; on
  // Linux a master reads EIO once the last slave descriptor has closed.
  for (;;) {
    pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, kPatienceMs) <= 0) break;
    char chunk[4096];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n <= 0) break;
    output_.append(chunk, static_cast<std::size_t>(n));
  }
  outcome.out = output_;
  outcome.writes = ParseWriteLog(ReadAll(log_fd_));
  return outcome;
}

void TerminalSession::DescribeProgress(std::ostream& os) const {
  // Looked at, not collected: Finish and the destructor still wait for it.
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_) {
    const bool exited = info.si_code == CLD_EXITED;
    DescribeEnding(os, exited ? info.si_status : -1, exited ? 0 : info.si_status, ReadAll(err_fd_));
  } else {
    os << "still running; standard error so far: " << Quoted(ReadAll(err_fd_));
  }
  os << "; the terminal's last lines so far:\n" << LastLines(output_, 3);
}

}  // namespace e2e
