// What a failed assertion of an end-to-end test shows besides its own
// message: the program's last run in that test, with its command line and,
// once it has ended, its exit code or signal and its standard error; while
// it still runs, what it has written so far. A run that ends with an
// unexpected code and no output says why only there, on standard error.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/e2e/run_program.h"

namespace e2e {

// A run begins: `words` is its command line, `channels` says where its
// standard streams are.
void NoteRunStarted(const std::vector<std::string>& words, const std::string& channels);
// The run ended with `outcome`.
void NoteRunEnded(const Outcome& outcome);
// While the run lasts, `describe` tells how far it has got; an empty
// function ends that.
void NoteRunInProgress(std::function<void(std::ostream&)> describe);

// The ending of a run, as the notes show it: its exit code or signal, then
// its standard error.
void DescribeEnding(std::ostream& os, int exit_code, int signal, const std::string& err);

// Bytes as a quoted string, with line ends and every byte that is not
// printable ASCII escaped; beyond `limit` bytes only their start, and
// their count.
std::string Quoted(const std::string& bytes, std::size_t limit = 200);

}  // namespace e2e
