// What the program's Windows-1251 bytes become: a terminal whose locale
// shows UTF-8 receives them as UTF-8, statement by statement; every other
// terminal, file, pipe and device receives them as written, and so does
// standard error everywhere.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"
#include "tests/e2e/scratch_folder.h"
#include "tests/e2e/text_check.h"
#include "tests/e2e/transcript.h"

namespace e2e {
namespace {

using Vector = std::array<std::string, 6>;

const Vector kX = {"1", "2", "3", "4", "5", "6"};
const Vector kY = {"1", "3", "2", "5", "4", "6"};

Transcript Expected() { return WholeDialogue(kX, kY, " 0.89", {"6", "1", "6", "1", "6", "1", "6", "1", "89"}); }

Command InLocale(const char* lang) {
  Command command;
  command.lang = lang;
  return command;
}

// Reads the terminal until it shows `expected`, all that the program has
// written since its start; where it cannot, says what it shows instead.
testing::AssertionResult Shows(TerminalSession& session, const std::string& expected, Encoding encoding) {
  if (session.ReadUntilShown(expected)) return testing::AssertionSuccess();
  return StandardOutput(encoding)("expected", "the terminal", expected, session.output());
}

constexpr const char* kSkipUnderWine = "Wine's console emulation rewrites what a terminal receives";

struct TerminalCase {
  const char* name;
  const char* lang;
  Encoding encoding;
};

void PrintTo(const TerminalCase& c, std::ostream* os) { *os << c.name; }

class TerminalTest : public testing::TestWithParam<TerminalCase> {};

// Each prompt is on the screen before the program reads the line that
// answers it, and all the rest before the final wait; every statement
// reaches the terminal in one write.
TEST_P(TerminalTest, SeesEachPromptBeforeItsLine) {
  if (WindowsUnderTest()) GTEST_SKIP() << kSkipUnderWine;
  const TerminalCase& c = GetParam();
  const Transcript expected = Expected();
  std::vector<std::string> typed(kX.begin(), kX.end());
  typed.insert(typed.end(), kY.begin(), kY.end());
  typed.emplace_back();  // the final wait's
  TerminalSession session(InLocale(c.lang));
  for (std::size_t read = 0; read < expected.reads.size(); ++read) {
    ASSERT_TRUE(Shows(session, expected.ShownAtRead(read, c.encoding), c.encoding)) << "before input line " << read + 1;
    session.TypeLine(typed.at(read));
  }
  const Outcome run = session.Finish();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_PRED_FORMAT2(StandardOutput(c.encoding), expected.Bytes(c.encoding), run.out);
  if (CanRecordWrites()) {
    EXPECT_EQ(run.writes, expected.StatementSizes(c.encoding));
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, TerminalTest,
                         testing::Values(TerminalCase{"C", nullptr, Encoding::Windows1251},
                                         TerminalCase{"Utf8", "C.UTF-8", Encoding::Utf8}),
                         [](const testing::TestParamInfo<TerminalCase>& info) { return info.param.name; });

// The locale is the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty; its character set is UTF-8 when the part after the "." and before
// any "@" says so, in any case.
TEST(Terminal, LocaleTellsWhetherItShowsUtf8) {
  if (WindowsUnderTest()) GTEST_SKIP() << kSkipUnderWine;
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, nullptr, false},
      {nullptr, nullptr, "C", false},
      {nullptr, nullptr, "POSIX", false},
      {nullptr, nullptr, "ru_RU", false},
      {nullptr, nullptr, "ru_RU.CP1251", false},
      {nullptr, nullptr, "ru_RU.KOI8-R", false},
      {nullptr, nullptr, "en_US.UTF-16", false},
      {nullptr, nullptr, "ru_RU@UTF-8", false},
      {nullptr, nullptr, "C.UTF-8", true},
      {nullptr, nullptr, "ru_RU.utf8", true},
      {nullptr, nullptr, "be_BY.uTf-8@latin", true},
      {"C", nullptr, "C.UTF-8", false},
      {"C.UTF-8", "C", "C", true},
      {"", nullptr, "C.UTF-8", true},
      {nullptr, "C.UTF-8", "C", true},
      {nullptr, "POSIX", "C.UTF-8", false},
      {nullptr, "", "ru_RU.UTF8", true},
  };
  for (const Case& c : cases) {
    Command command;
    command.lc_all = c.lc_all;
    command.lc_ctype = c.lc_ctype;
    command.lang = c.lang;
    const Encoding encoding = c.utf8 ? Encoding::Utf8 : Encoding::Windows1251;
    Transcript expected;
    AddEntry(expected, Which::X, 1);
    TerminalSession session(command);
    const auto show = [](const char* v) { return v != nullptr ? '"' + std::string(v) + '"' : std::string("unset"); };
    EXPECT_TRUE(Shows(session, expected.Bytes(encoding), encoding))
        << "LC_ALL " << show(c.lc_all) << ", LC_CTYPE " << show(c.lc_ctype) << ", LANG " << show(c.lang);
  }
}

// The failure report is not converted: the program's file name in it, in
// the system's own UTF-8, reaches the terminal as it is, after the
// converted output.
TEST(Terminal, ErrorOutputIsNotConverted) {
  if (WindowsUnderTest()) GTEST_SKIP() << kSkipUnderWine;
  if (TargetUnderTest() == Target::Web) GTEST_SKIP() << kWebModule;
  const ScratchFolder scratch;
  const std::filesystem::path program = scratch.path() / "вектор";
  std::filesystem::copy_file(ProgramUnderTest(), program, std::filesystem::copy_options::overwrite_existing);
  Command command = InLocale("C.UTF-8");
  command.program = program.c_str();
  command.error_to_output = true;
  Transcript entry;
  AddEntry(entry, Which::X, 1);
  TerminalSession session(command);
  ASSERT_TRUE(Shows(session, entry.Bytes(Encoding::Utf8), Encoding::Utf8));
  session.TypeLine("abc");
  const Outcome run = session.Finish();
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.out.starts_with(entry.Bytes(Encoding::Utf8) + "Exception EInOutError in module вектор at "))
      << run.out;
}

// Files, pipes and other character devices receive Windows-1251 in a UTF-8
// locale too: as blocks, or, on a device, statement by statement.
TEST(CodePage, FilesPipesAndDevicesGetWindows1251InEveryLocale) {
  const Transcript expected = Expected();
  for (const Channel out : {Channel::File, Channel::Pipe, Channel::DevNull}) {
    const Outcome run = RunProgram(InputLines(kX, kY), Channel::Pipe, out, InLocale("C.UTF-8"));
    EXPECT_EQ(run.exit_code, 0);
    if (out != Channel::DevNull) {
      EXPECT_PRED_FORMAT2(StandardOutput(), expected.Bytes(), run.out);
    }
    if (!CanRecordWrites()) continue;
    EXPECT_EQ(run.writes, out == Channel::DevNull ? expected.StatementSizes() : expected.BlockSizes());
  }
}

// Every byte of the code page, as the system's converter has it; byte 98
// hex, which has no character, as the replacement character.
TEST(CodePage, TerminalReceivesEveryByteAsUtf8) {
  if (WindowsUnderTest()) GTEST_SKIP() << "the Windows console converts by its own tables";
  if (!CanObserve()) GTEST_SKIP() << "the probe is built for this machine only";
  std::string all;
  for (int byte = 0; byte < 256; ++byte) {
    all += byte == 0x98 ? "\uFFFD" : FromWindows1251(static_cast<unsigned char>(byte));
  }
  Command command = InLocale("C.UTF-8");
  command.program = VEKTOR_CODE_PAGE_PROBE;
  const std::string expected = all + all + all + all + all + all;
  TerminalSession session(command);
  EXPECT_TRUE(session.ReadUntilShown(expected));
  const Outcome run = session.Finish();
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_PRED_FORMAT2(StandardOutput(Encoding::Utf8), expected, run.out);
  ASSERT_FALSE(run.writes.empty());
  EXPECT_EQ(run.writes[0], all.size());  // one write for one write of the program
}

}  // namespace
}  // namespace e2e
