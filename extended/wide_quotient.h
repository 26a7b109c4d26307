// The quotient of a 128-bit number by a 64-bit one, with its remainder, as
// each form of the model's wide division gives it.
#pragma once

#include <cstdint>

namespace extended::model {

struct WideQuotient {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

}  // namespace extended::model
