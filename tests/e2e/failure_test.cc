// Failure reports of the built program: the three lines on standard error,
// the output that precedes them, and the exit code.
#include <elf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <string>

#include "tests/e2e/image_base.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/scratch_folder.h"
#include "tests/e2e/text_check.h"
#include "tests/e2e/transcript.h"
#include "tests/e2e/wasm_module.h"

namespace e2e {
namespace {

// The report as a pattern: its offset or addresses may be any upper-case hex.
std::string ReportPattern(const std::string& class_name, const std::string& module, const std::string& message) {
  return "Exception " + class_name + " in module " + module + " at [0-9A-F]{8}\\.\r\n" + message + "\r\n\r\n";
}

bool Matches(const std::string& text, const std::string& pattern) {
  return std::regex_match(text, std::regex(pattern));
}

// The offset in a report's first line.
std::uintptr_t ReportedOffset(const std::string& report) {
  std::smatch m;
  if (!std::regex_search(report, m, std::regex(" at ([0-9A-F]{8})\\.\r\n"))) return 0;
  return std::strtoull(m[1].str().c_str(), nullptr, 16);
}

std::string BadComponentInput(int bad) {
  std::string input;
  for (int i = 1; i <= 12; ++i) input += i == bad ? "abc\n" : std::to_string(i) + "\n";
  return input + "\n";
}

// The module that a report names for `program`: its file name, as a
// pattern. A web program is the module beside its loader.
std::string ModuleOf(const char* program) {
  const char* slash = std::strrchr(program, '/');
  std::string file = slash != nullptr ? slash + 1 : program;
  if (TargetUnderTest() == Target::Web && file.ends_with(".js")) file.replace(file.size() - 3, 3, ".wasm");
  return std::regex_replace(file, std::regex("\\."), "\\.");
}

// Where the statement that reads a component lies: the start and the end of
// the entry routine in the program's file, from its symbol table. The
// routine ends where the next symbol starts, since the symbols of a Windows
// program carry no size.
struct Range {
  std::uintptr_t start = 0;
  std::uintptr_t end = 0;
};

Range EntryRoutine(const char* program) {
  // A web program: the routine's body in the module beside the loader.
  const std::string loader = program;
  if (TargetUnderTest() == Target::Web && loader.ends_with(".js")) {
    const CodeRange body =
        WasmRoutine(loader.substr(0, loader.size() - 3) + ".wasm", loader + ".symbols", "vektor::EnterVektor");
    return {body.start, body.end};
  }
  const std::string command = std::string("nm -C -n --defined-only ") + program;
  FILE* nm = popen(command.c_str(), "r");
  Range range;
  char line[1024];
  while (nm != nullptr && std::fgets(line, sizeof line, nm) != nullptr) {
    const std::uintptr_t address = std::strtoull(line, nullptr, 16);
    if (range.start != 0 && range.end == 0 && address > range.start) range.end = address;
    if (std::strstr(line, "vektor::EnterVektor(") != nullptr) range.start = address;
  }
  if (nm != nullptr) pclose(nm);
  return range;
}

struct Build {
  const char* name;
  const char* program;  // nullptr: the program of the target under test
};

// Where the image of `program` starts in the addresses of its symbol
// table: a web module's offsets count from the start of its file, every
// other program's from the address its file asks for.
std::optional<std::uint64_t> ImageStart(const char* program) {
  if (TargetUnderTest() == Target::Web && std::string_view(program).ends_with(".js")) return 0;
  return ImageBaseOfFile(program);
}

void PrintTo(const Build& b, std::ostream* os) { *os << b.name; }

class BadComponentTest : public testing::TestWithParam<Build> {};

// Every component is read by the same statement, so a bad one is reported
// at the same offset whichever it is, and that offset lies in the routine
// that reads them, for a position-independent and a fixed-address build and
// for the program of another target.
TEST_P(BadComponentTest, SameOffsetForEveryComponent) {
  const Build& build = GetParam();
  // This build's programs are under test while they are run, and can be
  // observed, directly; otherwise another target's.
  if ((build.program == nullptr) == CanObserve()) GTEST_SKIP() << "not a build under test";
  const char* program = build.program != nullptr ? build.program : ProgramUnderTest();
  const std::optional<std::uint64_t> image_start = ImageStart(program);
  ASSERT_TRUE(image_start) << program << " is neither a PE nor an ELF file";
  const Range entry = EntryRoutine(program);
  ASSERT_NE(entry.start, entry.end);
  const std::string module = ModuleOf(program);
  Command command;
  command.program = program;
  std::uintptr_t offset = 0;
  for (int bad = 1; bad <= 12; ++bad) {
    const Outcome run = RunProgram(BadComponentInput(bad), Channel::File, Channel::File, command);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(Matches(run.err, ReportPattern("EInOutError", module, "Invalid numeric input\\."))) << run.err;
    if (bad == 1) offset = ReportedOffset(run.err);
    EXPECT_EQ(ReportedOffset(run.err), offset) << bad;
  }
  EXPECT_GT(offset + *image_start, entry.start);
  EXPECT_LT(offset + *image_start, entry.end);
}

INSTANTIATE_TEST_SUITE_P(Builds, BadComponentTest,
                         testing::Values(Build{"pie", VEKTOR_PROGRAM}, Build{"fixed", VEKTOR_FIXED_PROGRAM},
                                         Build{"target", nullptr}),
                         [](const testing::TestParamInfo<Build>& info) { return std::string(info.param.name); });

// Standard output and standard error on one file: what the dialogue wrote
// and still held comes before the report.
TEST(FailureReport, PendingOutputComesFirst) {
  for (const Channel out : {Channel::File, Channel::Pipe}) {
    Command command;
    command.error_to_output = true;
    const Outcome run = RunProgram(BadComponentInput(8), Channel::File, out, command);
    Transcript before;
    AddWholeEntry(before, Which::X);
    AddEntry(before, Which::Y, 2);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_PRED_FORMAT2(StandardOutput(), before.Bytes(), run.out.substr(0, before.Bytes().size()));
    EXPECT_TRUE(Matches(run.out.substr(std::min(run.out.size(), before.Bytes().size())),
                        ReportPattern("EInOutError", ModuleOf(ProgramUnderTest()), "Invalid numeric input\\.")));
  }
}

// A standard stream that is missing, unusable or failing ends the run with
// the report of its failure, after what could be written; a device that
// takes the output is no failure.
TEST(FailureReport, StreamFailures) {
  struct Case {
    const char* name;
    std::string input;
    Channel in;
    Channel out;
    std::string message;              // the report's message, a pattern; empty: no report, and exit code 0
    bool up_to_first_prompt = false;  // standard output holds the dialogue up to its first prompt
  };
  const Case cases[] = {
      {"input not open", "", Channel::Closed, Channel::File, "I/O error 104\\.", true},
      {"output not open", "1\n", Channel::File, Channel::Closed, "I/O error 105\\."},
      {"output to a directory", "1\n", Channel::File, Channel::Directory,
       IoErrorPattern(StreamFailure::DirectoryOutput)},
      {"input unreadable", "", Channel::Directory, Channel::File, IoErrorPattern(StreamFailure::DirectoryRead), true},
      {"disk full", "", Channel::File, Channel::DevFull, IoErrorPattern(StreamFailure::DeviceFull)},
      {"reader gone", "", Channel::File, Channel::BrokenPipe, IoErrorPattern(StreamFailure::ReaderGone)},
      // The report's own flush of the pending prompt fails: the failure of
      // that write is reported instead of the bad number.
      {"report flush fails", "abc\n", Channel::File, Channel::BrokenPipe, IoErrorPattern(StreamFailure::ReaderGone)},
      {"output to a character device", "", Channel::File, Channel::DevNull, ""},
  };
  Transcript first_prompt;
  AddEntry(first_prompt, Which::X, 1);
  for (const Case& c : cases) {
    // Wine gives a process a handle even for a standard stream that is not
    // open, and node opens /dev/null in its place.
    if (!LinuxUnderTest() && (c.in == Channel::Closed || c.out == Channel::Closed)) continue;
    SCOPED_TRACE(c.name);
    const Outcome run = RunProgram(c.input, c.in, c.out);
    EXPECT_EQ(run.signal, 0);
    if (c.message.empty()) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_PRED_FORMAT2(StandardError(), "", run.err);
      continue;
    }
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(Matches(run.err, ReportPattern("EInOutError", ModuleOf(ProgramUnderTest()), c.message)))
        << "standard error: " << run.err;
    if (c.up_to_first_prompt) {
      EXPECT_PRED_FORMAT2(StandardOutput(), first_prompt.Bytes(), run.out);
    }
  }
}

struct FaultCase {
  const char* fault;
  const char* class_name;
  const char* message;  // a pattern; {module} stands for the probe's module
  // On the web: the engine's message for the trap that ends the run in
  // place of the report, or why the fault cannot be made there at all.
  const char* web_trap = nullptr;
  const char* web_skip = nullptr;
};

const FaultCase kFaults[] = {
    {"sqrt", "EInvalidOp", "Invalid floating point operation\\."},
    {"divide", "EZeroDivide", "Floating point division by zero\\."},
    {"overflow", "EOverflow", "Floating point overflow\\."},
    {"intdiv", "EDivByZero", "Division by zero\\.", "divide by zero"},
    // A module's memory starts at address zero: on the web the probe reads
    // and writes beyond its end.
    {"read", "EAccessViolation",
     "Access violation at address [0-9A-F]{8,16} in module '{module}'\\. Read of address 00000000\\.",
     "memory access out of bounds"},
    {"write", "EAccessViolation",
     "Access violation at address [0-9A-F]{8,16} in module '{module}'\\. Write of address 00000010\\.",
     "memory access out of bounds"},
    {"privileged", "EPrivilege", "Privileged instruction\\.", nullptr, "WebAssembly has no privileged instruction"},
    {"illegal", "EExternalException", "External exception C000001D\\.", "unreachable"},
    {"breakpoint", "EExternalException", "External exception 80000003\\.", nullptr,
     "WebAssembly has no breakpoint instruction"},
    {"stack", "EStackOverflow", "Stack overflow\\.", nullptr,
     "a module's stack runs into its data unchecked: no fault tells of its overflow"},
    // Just past the top of the stack, close to the stack pointer: still no
    // stack overflow.
    {"past_stack", "EAccessViolation",
     "Access violation at address [0-9A-F]{8,16} in module '{module}'\\. Read of address [0-9A-F]{8,16}\\.", nullptr,
     "a module's stack lies inside its memory, with nothing past it to fault"},
    {"memory", "EOutOfMemory", "Out of memory\\."},
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.fault; }

class FaultTest : public testing::TestWithParam<FaultCase> {};

// Also when the parent started the probe with the fault signals blocked,
// which would make a fault kill it at once. Windows has no signal masks.
TEST_P(FaultTest, ReportedAfterThePendingOutput) {
  const FaultCase& c = GetParam();
  // Under Wine the main thread's stack has no guard page: its overflow ends
  // the process at once, with no exception, whatever the stack guarantee.
  if (WindowsUnderTest() && std::strcmp(c.fault, "stack") == 0) GTEST_SKIP() << "not under Wine";
  if (ArmUnderTest() && std::strcmp(c.fault, "intdiv") == 0) {
    GTEST_SKIP() << "an integer division by zero gives 0 on ARM: there is no such fault";
  }
  // Windows itself tells a stack overflow, where Linux leaves it to be
  // guessed from the address.
  if (WindowsUnderTest() && std::strcmp(c.fault, "past_stack") == 0) {
    GTEST_SKIP() << "no guess on Windows";
  }
  // The ARM programs run under qemu-user, which maps the guest's stack
  // among its own mappings: the byte past its top can be readable.
  if (ArmUnderTest() && std::strcmp(c.fault, "past_stack") == 0) {
    GTEST_SKIP() << "what lies past the stack is qemu-user's";
  }
  const bool web = TargetUnderTest() == Target::Web;
  if (web && c.web_skip != nullptr) GTEST_SKIP() << c.web_skip;
  const std::string module = ModuleOf(FaultProbe());
  const std::string message = std::regex_replace(c.message, std::regex("\\{module\\}"), module);
  const std::vector<std::vector<int>> masks = {{}, {SIGFPE, SIGSEGV, SIGBUS, SIGILL, SIGTRAP}};
  for (const std::vector<int>& blocked : masks) {
    // Neither Windows nor the web has signals to block.
    if ((WindowsUnderTest() || web) && !blocked.empty()) continue;
    SCOPED_TRACE(blocked.empty() ? "no signal blocked" : "fault signals blocked");
    Command command;
    command.program = FaultProbe();
    command.argument = c.fault;
    command.error_to_output = true;
    command.blocked_signals = blocked;
    Outcome run = RunProgram("", Channel::File, Channel::File, command);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, 1);
    // A trap ends the run with a line of its own; the pending output is lost.
    if (web && c.web_trap != nullptr) {
      EXPECT_TRUE(Matches(run.out, "Trap in module " + module + ": " + c.web_trap + "\\.\r\n")) << run.out;
      continue;
    }
    // The address sanitizer announces each allocation it refuses; that line
    // is the sanitizer's, not the program's.
    run.out =
        std::regex_replace(run.out, std::regex("==[0-9]+==WARNING: AddressSanitizer failed to allocate [^\n]*\n"), "");
    EXPECT_TRUE(Matches(run.out, "pending" + ReportPattern(c.class_name, module, message))) << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.fault); });

// Each fault is placed where it happens: three operations of the probe, three
// offsets.
TEST(FaultProbe, FaultsOfDifferentOperationsAtDifferentPlaces) {
  std::set<std::uintptr_t> offsets;
  std::string reports;
  for (const char* fault : {"sqrt", "divide", "overflow"}) {
    Command command;
    command.program = FaultProbe();
    command.argument = fault;
    const Outcome run = RunProgram("", Channel::File, Channel::File, command);
    offsets.insert(ReportedOffset(run.err));
    reports += std::string(fault) + ": exit code " + std::to_string(run.exit_code) + ", " + run.err;
  }
  EXPECT_EQ(offsets.size(), 3u) << reports;
  EXPECT_EQ(offsets.count(0), 0u) << reports;
}

// A console interrupt keeps the platform's default action: no report, no
// end-of-run sequence.
TEST(FaultProbe, InterruptEndsTheProcessAtOnce) {
  if (WindowsUnderTest()) {
    GTEST_SKIP() << "a console interrupt on Windows comes from the console, not a signal";
  }
  if (TargetUnderTest() == Target::Web) GTEST_SKIP() << "a module cannot raise a signal: an interrupt ends node";
  Command command;
  command.program = FaultProbe();
  command.argument = "interrupt";
  const Outcome run = RunProgram("", Channel::File, Channel::File, command);
  EXPECT_EQ(run.signal, SIGINT);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
}

// A fault signal that another process sends is no fault of the program:
// it takes the default action, as an interrupt does, with no report.
// Windows has no signals that another process could send.
TEST(FaultSignals, SentFromOutsideTakeTheDefaultAction) {
  if (WindowsUnderTest()) GTEST_SKIP() << "no signals on Windows";
  for (const int signal : {SIGSEGV, SIGFPE, SIGILL, SIGTRAP, SIGBUS}) {
    SCOPED_TRACE(strsignal(signal));
    Command command;
    command.once_running = [signal](int pid) { kill(pid, signal); };
    const Outcome run = RunProgram("1\n2\n3\n4\n5\n6\n", Channel::Pipe, Channel::Pipe, command);
    EXPECT_EQ(run.signal, signal);
    // qemu-user tells of the signal that ends its guest; the program says
    // nothing.
    EXPECT_EQ(std::regex_replace(run.err, std::regex("^qemu: uncaught target signal [^\n]*\n"), ""), "");
  }
}

// A write past the file-size limit fails like any other write, with
// Linux's EFBIG, after the bytes that fit. Windows has no such limit; a
// full disk, its nearest kin, is among the stream failures above.
TEST(FailureReport, WritePastTheFileSizeLimit) {
  if (WindowsUnderTest()) GTEST_SKIP() << "no file-size limit on Windows";
  if (CountsCoverage()) GTEST_SKIP() << kCountsCoverage;
  const std::string input = "1\n2\n3\n4\n5\n6\n1\n3\n2\n5\n4\n6\n\n";
  const Outcome unlimited = RunProgram(input);
  Command command;
  command.file_size_limit = 200;
  command.error_to_pipe = true;  // the report is not kept from its file
  const Outcome run = RunProgram(input, Channel::File, Channel::File, command);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_PRED_FORMAT2(SameText("standard output, against the first 200 bytes of a run without the limit"),
                      unlimited.out.substr(0, 200), run.out);
  EXPECT_TRUE(Matches(run.err, ReportPattern("EInOutError", ModuleOf(ProgramUnderTest()), "I/O error 27\\.")))
      << run.err;
}

// The report's own writes fail quietly where the system refuses them, on a
// pipe whose reader has gone or past the file-size limit, whatever standard
// output is: the run still ends with exit code 1, and not by a signal.
// Standard output is on a pipe where standard error is on the limited file.
TEST(FailureReport, RefusedOnStandardError) {
  struct Case {
    const char* name;
    Channel out;
    bool reader_gone;
    long file_size_limit;
    // What the report leaves on standard error; nullptr where nothing can
    // be read back, as from a pipe whose reader has gone.
    const char* err;
  };
  const Case cases[] = {
      {"reader gone", Channel::File, true, -1, nullptr},
      {"past the file-size limit", Channel::Pipe, false, 10, "Exception "},
  };
  for (const Case& c : cases) {
    if (WindowsUnderTest() && c.file_size_limit >= 0) continue;  // no such limit on Windows
    if (CountsCoverage() && c.file_size_limit >= 0) continue;
    SCOPED_TRACE(c.name);
    Command command;
    command.error_reader_gone = c.reader_gone;
    command.file_size_limit = c.file_size_limit;
    const Outcome run = RunProgram("abc\n", Channel::File, c.out, command);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.exit_code, 1);
    if (c.err != nullptr) {
      EXPECT_EQ(run.err, c.err);
    }
  }
}

// The dynamic loader that a program file of the ELF class of Header and
// Segment names (its PT_INTERP); empty for a file that names none.
template <typename Header, typename Segment>
std::string DynamicLoaderIn(std::ifstream& file) {
  Header header{};
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  for (int i = 0; file && i < header.e_phnum; ++i) {
    Segment segment{};
    file.seekg(static_cast<std::streamoff>(header.e_phoff + i * sizeof segment));
    file.read(reinterpret_cast<char*>(&segment), sizeof segment);
    if (file && segment.p_type == PT_INTERP) {
      std::string path(segment.p_filesz, '\0');
      file.seekg(static_cast<std::streamoff>(segment.p_offset));
      file.read(path.data(), static_cast<std::streamsize>(path.size()));
      return path.substr(0, path.find('\0'));
    }
  }
  return "";
}

// The same for a program of either class: that of this machine, or the
// 32-bit one of another target.
std::string DynamicLoaderOf(const char* program) {
  std::ifstream file(program, std::ios::binary);
  unsigned char ident[EI_NIDENT] = {};
  file.read(reinterpret_cast<char*>(ident), sizeof ident);
  file.seekg(0);
  if (ident[EI_CLASS] == ELFCLASS32) return DynamicLoaderIn<Elf32_Ehdr, Elf32_Phdr>(file);
  return DynamicLoaderIn<Elf64_Ehdr, Elf64_Phdr>(file);
}

// The module a report names is the file that the program was started from,
// as it was named: also when that file is deleted or replaced while the
// program runs, and when the program is started through the dynamic
// loader. The report is that of a plain run, offset and all. Windows
// lets a running program's file be renamed but not deleted; under Wine it
// can be deleted and replaced as on Linux. A Windows program has no loader
// to be started through.
TEST(FailureReport, ModuleIsTheFileTheProgramWasStartedFrom) {
  if (TargetUnderTest() == Target::Web) GTEST_SKIP() << kWebModule;
  struct Case {
    const char* name;
    bool through_loader;
    void (*while_running)(const std::filesystem::path& file);
  };
  const Case cases[] = {
      {"deleted", false, [](const std::filesystem::path& file) { std::filesystem::remove(file); }},
      {"replaced", false,
       [](const std::filesystem::path& file) {
         std::ofstream(file.string() + ".new") << "another program\n";
         std::filesystem::rename(file.string() + ".new", file);
       }},
      {"through the loader", true, nullptr},
  };
  const std::string first_vector = "1\n2\n3\n4\n5\n6\n";
  const std::string rest = "1\nabc\n";
  const Outcome plain = RunProgram(first_vector + rest);
  ASSERT_EQ(plain.exit_code, 1);
  const ScratchFolder scratch;
  const std::filesystem::path copy = scratch.path() / std::filesystem::path(ProgramUnderTest()).filename();
  for (const Case& c : cases) {
    if (WindowsUnderTest() && c.through_loader) continue;
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(ProgramUnderTest(), copy, std::filesystem::copy_options::overwrite_existing);
    const std::string loader = TargetSystemFile(DynamicLoaderOf(ProgramUnderTest()));
    Command command;
    command.program = c.through_loader ? loader.c_str() : copy.c_str();
    if (c.through_loader) command.argument = copy.c_str();
    command.once_running = [&](int) {
      if (c.while_running != nullptr) c.while_running(copy);
    };
    command.held_input = rest;
    const Outcome run = RunProgram(first_vector, Channel::Pipe, Channel::Pipe, command);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, plain.err);
  }
}

}  // namespace
}  // namespace e2e
