// The fields of an extended real as text, for the messages of the tests.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "extended/parts.h"

namespace extended {

// The sign, then the exponent field and the significand in hexadecimal.
inline std::string Describe(const ExtendedParts& parts) {
  char text[40];
  std::snprintf(text, sizeof text, "%c%04X:%016llX", parts.negative ? '-' : '+', parts.exponent,
                static_cast<unsigned long long>(parts.significand));
  return text;
}

// gtest shows parts as Describe writes them.
inline void PrintTo(const ExtendedParts& parts, std::ostream* os) { *os << Describe(parts); }

}  // namespace extended
