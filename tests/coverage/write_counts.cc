// Linked into every program of a coverage build, whose links send the
// calls of _exit and raise here: a run that ends by _exit, or by a signal
// it raises, skips the exit handlers that write the coverage counts, so
// they are written first.
extern "C" {

void __gcov_dump();
[[noreturn]] void __real__exit(int status);
int __real_raise(int signal);

[[noreturn]] void __wrap__exit(int status) {
  __gcov_dump();
  __real__exit(status);
}

int __wrap_raise(int signal) {
  __gcov_dump();
  return __real_raise(signal);
}
}
