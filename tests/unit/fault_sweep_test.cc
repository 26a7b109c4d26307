// The whole dialogue with one read or one write failing, at every point a
// clean run reaches, on a terminal and on a file, the failure alone or with
// every one after it: each run ends with exit code 1 and the report of that
// failure, after exactly the bytes that the dialogue wrote before it, and
// the report names the place of the statement in which it failed: the same
// for every failure in that statement, another for every other place. A
// statement whose check of its failure is missing lets the dialogue go on
// to the next check, writing more or reporting another place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "dialogue/dialogue.h"
#include "tests/unit/run_fixture.h"

namespace {

using platform::FileType;
using platform::StdStream;
namespace memory = platform::memory;

constexpr std::int32_t kError = 28;
// Twelve components and the final line: each line comes in one read of its
// bytes, two or, for the last, one.
const char kInput[] = "1\n2\n3\n4\n5\n6\n1\n3\n2\n5\n4\n6\n\n";
constexpr std::uint32_t kReadSize = 2;
constexpr int kReads = 13;
constexpr std::size_t kBlock = 128;

// The places in the code that make the statements of the dialogue. Two of
// them read; the flush at the end of a run writes what a file still holds.
constexpr std::string_view kRead = "the read of a component";
constexpr std::string_view kFinalWait = "the final wait";
constexpr std::string_view kLastFlush = "the flush at the end of the run";
// Where a failure of the report's own flush of the pending output is
// reported.
constexpr std::string_view kReportFlush = "the report's flush";

// The statements of a run, in order, by their places.
std::vector<std::string_view> StatementPlaces() {
  std::vector<std::string_view> places;
  for (int vector = 0; vector < 2; ++vector) {
    places.insert(places.end(), {"a title", "the entry's title"});
    for (int i = 0; i < 6; ++i) places.insert(places.end(), {"a prompt", kRead});
    places.push_back("the entry's last line");
  }
  for (int vector = 0; vector < 2; ++vector) {
    places.insert(places.end(), {"a title", "the listing's title"});
    places.insert(places.end(), 6, "a listing line");
    places.push_back("the listing's last line");
  }
  places.insert(places.end(), {"the result's label", "the coefficient"});
  for (int i = 0; i < 9; ++i) places.insert(places.end(), {"a report's label", "a report's value"});
  places.insert(places.end(), {kFinalWait, kLastFlush});
  return places;
}

bool Reads(std::string_view place) { return place == kRead || place == kFinalWait; }
bool WritesOnATerminal(std::string_view place) { return !Reads(place) && place != kLastFlush; }

struct Statement {
  std::string_view place;
  std::size_t begin;  // its bytes in the output of a clean run
  std::size_t end;
};

struct Failure {
  bool read;  // else a write to standard output
  int n;      // the n-th, from 1
  FileType output;
  bool persistent;
};

std::string Describe(const Failure& f) {
  return std::string(f.read ? "read " : "write ") + std::to_string(f.n) + " failing" +
         (f.persistent ? " with every one after it" : "") + ", output to " +
         (f.output == FileType::Char ? "a terminal" : "a file");
}

// What a run wrote, on each stream, and how it ended.
struct Ending {
  int exit_code = -1;
  std::vector<std::string> output;
  std::vector<std::string> error;
  bool error_last = true;  // nothing went to standard output after standard error
  int reads = 0;
};

std::string Hex(std::uint64_t offset) {
  char text[20];
  std::snprintf(text, sizeof text, "%08llX", static_cast<unsigned long long>(offset));
  return text;
}

std::string Joined(const std::vector<std::string>& writes) {
  std::string all;
  for (const std::string& w : writes) all += w;
  return all;
}

// How the writes to standard output before the report differ from those
// expected; empty where they do not.
std::string WritesDiffer(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  for (std::size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const std::string write = "write " + std::to_string(i + 1) + " to standard output";
    if (i >= actual.size()) return write + ", " + testing::PrintToString(expected[i]) + ", is missing";
    if (i >= expected.size()) return write + ", " + testing::PrintToString(actual[i]) + ", comes before the report";
    if (expected[i] != actual[i]) {
      return write + " is " + testing::PrintToString(actual[i]) + ", where a clean run writes " +
             testing::PrintToString(expected[i]);
    }
  }
  return "";
}

// How many failure points that went wrong are shown.
constexpr int kShownPoints = 5;

class FaultSweepTest : public RunTest {
 protected:
  Ending RunWith(FileType output, const std::optional<Failure>& failure) {
    RunTest::SetUp();
    memory::SetInput(kInput, kReadSize);
    memory::SetFileType(StdStream::Output, output);
    memory::SetModule("vektor", 0);
    if (failure && failure->read) memory::FailRead(failure->n, kError, failure->persistent);
    if (failure && !failure->read) memory::FailWrite(failure->n, kError, failure->persistent);
    Ending ending;
    ending.exit_code = Run(dialogue::RunDialogue);
    for (const memory::Write& w : memory::Writes()) {
      if (w.stream == StdStream::Output && !ending.error.empty()) ending.error_last = false;
      (w.stream == StdStream::Output ? ending.output : ending.error).push_back(w.bytes);
    }
    ending.reads = memory::ReadCount();
    return ending;
  }

  // Runs with `failure`, which happens in statement `statement`: the run
  // must write `before` and then the report, whose place is noted.
  // `reported` is where the report is expected when not at the statement.
  void Check(const Failure& failure, std::size_t statement, const std::vector<std::string>& before,
             std::optional<std::string_view> reported = std::nullopt) {
    const Ending ending = RunWith(failure.output, failure);
    std::string problem = WritesDiffer(before, ending.output);
    if (ending.exit_code != 1) problem = "exit code " + std::to_string(ending.exit_code);
    if (!ending.error_last) problem = "standard output written after the report";
    static const std::regex kReport(
        "Exception EInOutError in module vektor at ([0-9A-F]{8,16})\\.\r\nI/O error 28\\.\r\n");
    std::smatch m;
    const std::string first = ending.error.empty() ? "" : ending.error[0];
    if (ending.error.size() != 2 || ending.error[1] != "\r\n" || !std::regex_match(first, m, kReport)) {
      problem = "the report on standard error is " + testing::PrintToString(Joined(ending.error));
    } else {
      const std::uint64_t offset = std::strtoull(m[1].str().c_str(), nullptr, 16);
      places_[reported.value_or(statements_[statement].place)].insert(offset);
      const auto [known, fresh] = statement_offsets_.try_emplace(statement, offset, Describe(failure));
      if (!reported && !fresh && known->second.first != offset) {
        problem = "reported at " + Hex(offset) + ", where " + known->second.second + " was reported at " +
                  Hex(known->second.first);
      }
    }
    if (problem.empty() || ++failing_points_ > kShownPoints) return;
    ADD_FAILURE() << Describe(failure) << ", in statement " << statement + 1 << ", " << statements_[statement].place
                  << ": " << problem;
  }

  // Two places of statements that are reported at the same offset: a
  // failure in one is reported by the check of the other.
  void ExpectEveryPlaceApart() const {
    std::map<std::uint64_t, std::string_view> owner;
    for (const auto& [place, offsets] : places_) {
      for (const std::uint64_t offset : offsets) {
        const auto [other, fresh] = owner.try_emplace(offset, place);
        if (!fresh) {
          ADD_FAILURE() << "a failure in " << place << " and one in " << other->second
                        << " are reported at the same place, " << Hex(offset);
        }
      }
    }
  }

  std::vector<Statement> statements_;
  std::map<std::size_t, std::pair<std::uint64_t, std::string>> statement_offsets_;
  std::map<std::string_view, std::set<std::uint64_t>> places_;
  int failing_points_ = 0;
};

TEST_F(FaultSweepTest, EveryReadAndEveryWrite) {
  // A clean run on a terminal writes each statement that writes at once:
  // its writes are the statements' bytes.
  const Ending clean = RunWith(FileType::Char, std::nullopt);
  ASSERT_EQ(clean.exit_code, 0);
  ASSERT_EQ(clean.reads, kReads) << "one read for each input line";
  std::size_t begin = 0;
  std::size_t written = 0;
  for (const std::string_view place : StatementPlaces()) {
    const std::size_t size =
        WritesOnATerminal(place) && written < clean.output.size() ? clean.output[written++].size() : 0;
    statements_.push_back({place, begin, begin + size});
    begin += size;
  }
  ASSERT_EQ(written, clean.output.size()) << "a clean run on a terminal writes once for each statement that writes";
  const std::string all = Joined(clean.output);
  const Ending clean_file = RunWith(FileType::Disk, std::nullopt);
  ASSERT_EQ(clean_file.exit_code, 0);
  ASSERT_EQ(Joined(clean_file.output), all);
  const auto prefix = [](const std::vector<std::string>& writes, std::size_t n) {
    return std::vector<std::string>(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(n));
  };
  std::vector<std::size_t> reading;  // the statement of each read
  std::vector<std::size_t> writing;  // the statement of each write on a terminal
  for (std::size_t s = 0; s < statements_.size(); ++s) {
    if (Reads(statements_[s].place)) reading.push_back(s);
    if (WritesOnATerminal(statements_[s].place)) writing.push_back(s);
  }

  for (const bool persistent : {false, true}) {
    // On a terminal: the writes before the failed one, or before the
    // statement of the failed read.
    for (std::size_t n = 1; n <= writing.size(); ++n) {
      Check({false, static_cast<int>(n), FileType::Char, persistent}, writing[n - 1], prefix(clean.output, n - 1));
    }
    for (int n = 1; n <= kReads; ++n) {
      const std::size_t s = reading[static_cast<std::size_t>(n - 1)];
      const auto before =
          static_cast<std::size_t>(std::count_if(writing.begin(), writing.end(), [&](std::size_t w) { return w < s; }));
      Check({true, n, FileType::Char, persistent}, s, prefix(clean.output, before));
      // On a file the blocks written by then, and the report's flush of
      // the bytes pending.
      std::vector<std::string> on_file = prefix(clean_file.output, statements_[s].begin / kBlock);
      if (statements_[s].begin % kBlock != 0) {
        on_file.push_back(all.substr(statements_[s].begin / kBlock * kBlock, statements_[s].begin % kBlock));
      }
      Check({true, n, FileType::Disk, persistent}, s, on_file);
    }
  }
  // On a file, block n is written by the statement that fills it, or by
  // the flush at the end. What the statement places after the failed
  // write is flushed by the report; where that flush fails too, its own
  // failure is reported in its place.
  for (std::size_t n = 1; n <= clean_file.output.size(); ++n) {
    std::size_t s = statements_.size() - 1;
    for (std::size_t i = 0; i < statements_.size(); ++i) {
      if (statements_[i].begin < n * kBlock && n * kBlock <= statements_[i].end) s = i;
    }
    const Failure transient{false, static_cast<int>(n), FileType::Disk, false};
    const Ending ending = RunWith(FileType::Disk, transient);
    std::vector<std::string> before = prefix(clean_file.output, n - 1);
    // The rest of the statement, from wherever its failed item ended.
    const bool rest = ending.output.size() == n;
    if (rest) {
      const std::string& last = ending.output.back();
      const std::size_t rest_begin = statements_[s].end - std::min(last.size(), statements_[s].end);
      EXPECT_GE(rest_begin, n * kBlock) << Describe(transient)
                                        << ": the pending bytes begin before the lost block ends";
      before.push_back(all.substr(rest_begin, statements_[s].end - rest_begin));
    }
    Check(transient, s, before);
    Check({false, static_cast<int>(n), FileType::Disk, true}, s, prefix(clean_file.output, n - 1),
          rest ? std::optional(kReportFlush) : std::nullopt);
  }
  if (failing_points_ > kShownPoints) {
    ADD_FAILURE() << failing_points_ - kShownPoints << " more failure points went wrong, not shown";
  }
  ExpectEveryPlaceApart();
}

}  // namespace
