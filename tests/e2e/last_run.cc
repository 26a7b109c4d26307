#include "tests/e2e/last_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace e2e {
namespace {

// The last run of the current test. Each run replaces the one before, and
// its note is shown at the first assertion that fails after it.
struct LastRun {
  std::string command;  // empty: no run yet in this test
  std::string channels;
  bool ended = false;
  Outcome outcome;
  std::function<void(std::ostream&)> in_progress;
  bool shown = false;
};

LastRun& Last() {
  static LastRun last;
  return last;
}

class LastRunPrinter : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { Last() = LastRun{}; }

  void OnTestPartResult(const testing::TestPartResult& result) override {
    LastRun& last = Last();
    if (!result.failed() || last.command.empty() || last.shown) return;
    last.shown = true;
    std::ostringstream note;
    note << "The program's last run: " << last.command << "\n  " << last.channels << "\n  ";
    if (last.ended) {
      DescribeEnding(note, last.outcome.exit_code, last.outcome.signal, last.outcome.err);
    } else if (last.in_progress) {
      last.in_progress(note);
    } else {
      note << "did not end";
    }
    std::string text = note.str();
    if (!text.ends_with('\n')) text += '\n';
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
};

// Appended after the default printer, so that the note follows the
// assertion's own message.
[[maybe_unused]] const bool kInstalled = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new LastRunPrinter);
  return true;
}();

}  // namespace

void NoteRunStarted(const std::vector<std::string>& words, const std::string& channels) {
  LastRun& last = Last();
  last = LastRun{};
  last.channels = channels;
  for (const std::string& word : words) last.command += (last.command.empty() ? "" : " ") + word;
}

void NoteRunEnded(const Outcome& outcome) {
  LastRun& last = Last();
  last.ended = true;
  last.outcome = outcome;
  last.in_progress = nullptr;
}

void NoteRunInProgress(std::function<void(std::ostream&)> describe) { Last().in_progress = std::move(describe); }

void DescribeEnding(std::ostream& os, int exit_code, int signal, const std::string& err) {
  if (signal != 0) {
    os << "ended by signal " << signal;
  } else {
    os << "exit code " << exit_code;
  }
  os << "; standard error: " << Quoted(err);
}

std::string Quoted(const std::string& bytes, std::size_t limit) {
  if (bytes.size() <= limit) return testing::PrintToString(bytes);
  return testing::PrintToString(bytes.substr(0, limit)) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace e2e
