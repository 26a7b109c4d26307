// The vector unit: the vector type, its console entry and listing, and six
// statistics. Components are numbered 1 to VektorSize; every loop runs over
// them in increasing order.
#pragma once

#include <array>
#include <cstdint>

#include "console/integer_text.h"
#include "vektor/uconst.h"

namespace vektor {

using TVektor = std::array<std::int32_t, VektorSize>;

// Reads the components from standard input, one per line, each after its
// prompt. Never inlined, and its loop never unrolled: every component is
// read by the same statement, so a bad one is reported at the same place
// whichever it is.
[[gnu::noinline]] void EnterVektor(TVektor& v);

// Writes the components to standard output, one line each.
void ListVektor(const TVektor& v);

// Positions of the largest and smallest component; among equals, the lowest.
std::int32_t IndexOfMax(const TVektor& v);
std::int32_t IndexOfMin(const TVektor& v);
std::int32_t MaxComponent(const TVektor& v);
std::int32_t MinComponent(const TVektor& v);

// Exact, however large the components: the sum of the products of
// like-numbered components, and the sum of the components.
console::Int128 ScalarProduct(const TVektor& a, const TVektor& b);
console::Int128 ComponentSum(const TVektor& v);

}  // namespace vektor
