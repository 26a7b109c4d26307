// The report of a failure that nothing caught: three lines on standard
// error,
//   Exception <class> in module <file> at <offset>.
//   <message><closing full stop>
//   (empty)
// where the offset is that of the failure address from the start of the
// loaded image of the module that holds it, in 8 upper-case hex digits.
#pragma once

#include <cstddef>

#include "failures/exception.h"

namespace failures {

// Builds the report's first two lines into `buffer`, cut at `capacity`;
// returns the length.
std::size_t FormatFailureReport(const Exception& failure, const void* address, char* buffer, std::size_t capacity);

// Writes what standard output still holds, then the report. When that
// output cannot be written, the failure of that write is raised instead.
void ReportFailure(const Exception& failure, const void* address);

}  // namespace failures
