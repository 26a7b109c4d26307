// POSIX backend of the OS seam.
#include "platform/platform.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

thread_local constinit std::int32_t last_error = 0;

// Records errno as this thread's last error. A failing call that left errno
// at 0 still reports a failure, as EIO.
bool Fail() {
  last_error = errno != 0 ? errno : EIO;
  return false;
}

}  // namespace

void MarkConsoleProgram() { std::signal(SIGPIPE, SIG_IGN); }

Handle GetStdHandle(StdStream stream) {
  int fd = STDIN_FILENO;
  if (stream == StdStream::Output) fd = STDOUT_FILENO;
  if (stream == StdStream::Error) fd = STDERR_FILENO;
  if (fcntl(fd, F_GETFD) == -1) return InvalidHandle;
  return fd;
}

FileType GetFileType(Handle handle) {
  struct stat st {};
  if (fstat(static_cast<int>(handle), &st) != 0) return FileType::Unknown;
  if (S_ISCHR(st.st_mode)) return FileType::Char;
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) return FileType::Disk;
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FileType::Pipe;
  return FileType::Unknown;
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t capacity, std::uint32_t* count) {
  *count = 0;
  ssize_t n;
  do {
    errno = 0;
    n = read(static_cast<int>(handle), buffer, capacity);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return Fail();
  *count = static_cast<std::uint32_t>(n);
  return true;
}

bool WriteFile(Handle handle, const void* bytes, std::uint32_t count) {
  const char* p = static_cast<const char*>(bytes);
  // Invariant: the bytes before p have been handed over; `count` remain.
  while (count > 0) {
    errno = 0;
    const ssize_t n = write(static_cast<int>(handle), p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail();  // a write that takes nothing would loop forever
    p += n;
    count -= static_cast<std::uint32_t>(n);
  }
  return true;
}

bool CloseHandle(Handle handle) {
  if (close(static_cast<int>(handle)) == 0) return true;
  return Fail();
}

std::int32_t GetLastError() { return last_error; }

// A pipe whose writer has gone reads as end of file on POSIX; a socket whose
// peer went away mid-stream fails with ECONNRESET instead.
bool IsBrokenPipe(std::int32_t error) { return error == ECONNRESET; }

bool SetConsoleCP(std::uint32_t) { return false; }
bool SetConsoleOutputCP(std::uint32_t) { return false; }

void ExitProcess(std::int32_t code) { _exit(code); }

}  // namespace platform
