// Web backend of the OS seam: the program as a WebAssembly module. One
// module serves two hosts, told apart at run time: node, which runs it from
// a shell on the process's own standard descriptors, and the page, whose
// terminal is all three standard streams. The JavaScript half of each call
// stands here beside its C++ half.
//
// WebAssembly has no signals and no code addresses in memory. Code is named
// by its byte offset in the module's file, which the build writes into the
// module for each call that can raise a failure (emscripten_return_address);
// a trap (an access out of bounds, an integer division by zero) cannot be
// caught inside the module and ends the run from the host.
//
// The JavaScript bodies contain no backslash: they pass through a C string
// literal on their way into the module's loader.
#include <emscripten.h>

#include "platform/platform.h"
#include "platform/windows1251_utf8.h"

// The bodies below are JavaScript.
// clang-format off

// The host of this run: node, or the page, which hands the module its
// terminal when it starts it. The page's terminal has read(capacity),
// which resolves to the next bytes typed (none at end of input),
// write(stream, bytes) and exit(code).
//
// file type: -1 when the descriptor is not open, else a platform::FileType.
EM_JS(int, vektor_file_type, (int fd), {
  if (!ENVIRONMENT_IS_NODE) return Module["terminal"] ? 2 : -1;
  var stat;
  try {
    stat = require("fs").fstatSync(fd);
  } catch (e) {
    return -1;
  }
  if (stat.isCharacterDevice()) return 2;
  if (stat.isFile() || stat.isBlockDevice()) return 1;
  if (stat.isFIFO() || stat.isSocket()) return 3;
  return 0;
});

EM_JS(int, vektor_is_terminal, (int fd), {
  if (!ENVIRONMENT_IS_NODE) return 1;
  return require("tty").isatty(fd) ? 1 : 0;
});

// True when the terminal shows UTF-8: always on the page; under node when
// the first of LC_ALL, LC_CTYPE and LANG that is set and not empty names
// the UTF-8 character set, between its "." and any "@".
EM_JS(int, vektor_terminal_is_utf8, (), {
  if (!ENVIRONMENT_IS_NODE) return 1;
  var env = process.env;
  var locale = env["LC_ALL"] || env["LC_CTYPE"] || env["LANG"] || "";
  var set = (locale.split("@")[0].split(".")[1] || "").toLowerCase();
  return set === "utf-8" || set === "utf8" ? 1 : 0;
});

// A node error as the host system's error number, which node gives negated.
// Returns the bytes read (0 at end of file) or a negated error number. A
// descriptor that another process left non-blocking is waited on.
EM_ASYNC_JS(int, vektor_read, (int fd, char* buffer, int capacity), {
  if (!ENVIRONMENT_IS_NODE) {
    var typed = await Module["terminal"].read(capacity);
    HEAPU8.set(typed, buffer);
    return typed.length;
  }
  for (;;) {
    try {
      return require("fs").readSync(fd, HEAPU8, buffer, capacity, null);
    } catch (e) {
      if (e.code === "EAGAIN") {
        await new Promise(function(resume) { setTimeout(resume, 5); });
      } else if (e.code !== "EINTR") {
        return typeof e.errno === "number" && e.errno < 0 ? e.errno : -5;
      }
    }
  }
});

// Returns the bytes taken, at least 1, or a negated error number.
EM_JS(int, vektor_write, (int fd, const char* bytes, int count), {
  if (!ENVIRONMENT_IS_NODE) {
    Module["terminal"].write(fd, HEAPU8.slice(bytes, bytes + count));
    return count;
  }
  for (;;) {
    try {
      return require("fs").writeSync(fd, HEAPU8, bytes, count);
    } catch (e) {
      if (e.code === "EAGAIN") {
        Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 5);
      } else if (e.code !== "EINTR") {
        return typeof e.errno === "number" && e.errno < 0 ? e.errno : -5;
      }
    }
  }
});

// Node ends at once, with every byte already handed over. The page is told
// the exit code, and the run waits for nothing that ever comes: the module
// leaves its stack as a read does, and the run is gone once the page lets
// go of it. Nothing is thrown, so no engine has an exception to log.
EM_ASYNC_JS(void, vektor_exit, (int code), {
  if (ENVIRONMENT_IS_NODE) process.exit(code);
  Module["ended"] = true;
  Module["terminal"].exit(code);
  await new Promise(function() {});
});

// A trap leaves the module by a JavaScript exception that nothing inside
// it catches. It ends the run with one plain line on standard error and
// exit code 1; what standard output still held is lost.
EM_JS(void, vektor_catch_traps, (), {
  // The module's file name, without its directory or any query.
  var file = typeof wasmBinaryFile === "string" ? wasmBinaryFile : "vektor.wasm";
  var name = Module["moduleName"] = file.split("/").pop().split("?")[0];
  function onTrap(error) {
    Module["ended"] = true;
    var what = error && error.message ? error.message : String(error);
    var line = new TextEncoder().encode("Trap in module " + name + ": " + what + "." + String.fromCharCode(13, 10));
    if (ENVIRONMENT_IS_NODE) {
      try {
        require("fs").writeSync(2, line);
      } catch (e) {
      }
      process.exit(1);
    }
    Module["terminal"].write(2, line);
    Module["terminal"].exit(1);
  }
  // A trap before the first read reaches the loader's call of main, which
  // hands it to quit_; one after it reaches the host as an error.
  quit_ = function(status, error) {
    if (error instanceof ExitStatus) throw error;
    onTrap(error);
  };
  if (ENVIRONMENT_IS_NODE) {
    process.on("uncaughtException", onTrap);
    process.on("unhandledRejection", onTrap);
    return;
  }
  // The page may run the program again: each run's module handles what
  // reaches the page while that run is on, in place of the listeners of the
  // run before.
  var listeners = {
    error: function(event) {
      if (Module["ended"]) return;
      onTrap(event.error);
      event.preventDefault();
    },
    unhandledrejection: function(event) {
      if (Module["ended"]) return;
      onTrap(event.reason);
      event.preventDefault();
    }
  };
  var before = globalThis["vektorTrapListeners"];
  for (var type in listeners) {
    if (before) removeEventListener(type, before[type]);
    addEventListener(type, listeners[type]);
  }
  globalThis["vektorTrapListeners"] = listeners;
});

// What the raising routines ask with __builtin_return_address(0). Every
// such request is answered inside the module: the step that follows each
// link (web/settle_raise_sites.mjs) stores, before each call of a routine
// that asks, the call's own byte offset in the module, and the routine reads
// that in place of this call. It stands here only because the module
// imports it, in place of emscripten's own, which reads the engine's stack;
// it is reached only by a module that was not settled.
EM_JS(void*, emscripten_return_address, (int level), {
  throw new Error("the module's raise sites were not settled when it was linked");
});

// A fault that no handler takes ends the run as a trap does.
EM_JS(void, vektor_unhandled_fault, (unsigned code), {
  throw new WebAssembly.RuntimeError("fault " + code.toString(16).toUpperCase() + " unhandled");
});

// The name that vektor_catch_traps found at the start of the run.
EM_JS(int, vektor_module_name, (char* name, int capacity), {
  return stringToUTF8(Module["moduleName"] || "vektor.wasm", name, capacity);
});

// clang-format on

namespace platform {
namespace {

constinit std::int32_t last_error = 0;

bool Fail(std::int32_t negated_error) {
  last_error = -negated_error;
  return false;
}

// Set by SetConsoleOutputCP: standard output is a terminal that shows
// UTF-8, and the program's texts are Windows-1251.
constinit bool convert_output = false;

bool WriteAll(Handle handle, const char* p, std::uint32_t count) {
  // Invariant: the bytes before p have been handed over; `count` remain.
  while (count > 0) {
    const int n = vektor_write(static_cast<int>(handle), p, static_cast<int>(count));
    if (n < 0) return Fail(n);
    if (n == 0) return Fail(-5);  // EIO: a write that takes nothing would loop forever
    p += n;
    count -= static_cast<std::uint32_t>(n);
  }
  return true;
}

int Descriptor(StdStream stream) {
  if (stream == StdStream::Output) return 1;
  if (stream == StdStream::Error) return 2;
  return 0;
}

}  // namespace

static_assert(static_cast<int>(FileType::Disk) == 1 && static_cast<int>(FileType::Char) == 2 &&
                  static_cast<int>(FileType::Pipe) == 3,
              "vektor_file_type answers in these numbers");

void MarkConsoleProgram() { vektor_catch_traps(); }

Handle GetStdHandle(StdStream stream) {
  const int fd = Descriptor(stream);
  return vektor_file_type(fd) < 0 ? InvalidHandle : fd;
}

FileType GetFileType(Handle handle) {
  const int type = vektor_file_type(static_cast<int>(handle));
  return type < 0 ? FileType::Unknown : static_cast<FileType>(type);
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t capacity, std::uint32_t* count) {
  *count = 0;
  const int n = vektor_read(static_cast<int>(handle), static_cast<char*>(buffer), static_cast<int>(capacity));
  if (n < 0) return Fail(n);
  *count = static_cast<std::uint32_t>(n);
  return true;
}

bool WriteFile(Handle handle, const void* bytes, std::uint32_t count) {
  if (convert_output && handle == 1) {
    return WriteConverted(static_cast<const unsigned char*>(bytes), count,
                          [handle](const char* utf8, std::uint32_t size) { return WriteAll(handle, utf8, size); });
  }
  return WriteAll(handle, static_cast<const char*>(bytes), count);
}

// The standard descriptors are borrowed from the host and stay open.
bool CloseHandle(Handle) { return true; }

std::int32_t GetLastError() { return last_error; }

// A pipe whose writer has gone reads as end of file; a socket whose peer
// went away mid-stream fails with ECONNRESET, 104 on Linux.
bool IsBrokenPipe(std::int32_t error) { return error == 104; }

// Input needs no conversion: only ASCII bytes can form a valid token, and a
// byte above ASCII makes a token invalid in either encoding.
bool SetConsoleCP(std::uint32_t) { return false; }

// The terminal's own encoding is Unicode; the texts it is handed are
// converted from Windows-1251. Standard error is never converted: the
// report is ASCII.
bool SetConsoleOutputCP(std::uint32_t code_page) {
  convert_output = code_page == 1251 && vektor_is_terminal(1) != 0 && vektor_terminal_is_utf8() != 0;
  return code_page == 1251;
}

void ExitProcess(std::int32_t code) {
  vektor_exit(code);
  __builtin_trap();  // not reached: the host does not come back
}

void AnsiToOem(char*, std::uint32_t) {}

// Every code address is a byte offset in the one module.
bool FindModule(const void*, ModuleInfo* module) {
  vektor_module_name(module->name, sizeof module->name);
  module->base = 0;
  return true;
}

namespace {

constinit FaultHandler fault_handler = nullptr;

}  // namespace

// The only faults are those that the software model of the extended real
// finds; the module cannot catch its traps.
void InstallFaultHandler(FaultHandler handler) { fault_handler = handler; }
void RemoveFaultHandler() { fault_handler = nullptr; }

void DeliverFault(const FaultRecord& record) {
  if (fault_handler != nullptr) fault_handler(record);
  vektor_unhandled_fault(record.code);
  __builtin_trap();  // not reached: the host does not come back
}

}  // namespace platform
