// RealToText against the C library's long double formatting, on the values
// the program writes: correlation coefficients of random vectors.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <type_traits>
#include <vector>

#include "bench/coefficients.h"
#include "bench/cycle.h"
#include "console/real_text.h"
#include "dialogue/coefficient.h"

namespace {

using extended::Extended;

// The coefficients of random vectors.
std::vector<Extended> Coefficients() {
  std::vector<Extended> values;
  for (const CoefficientTerms& t : RandomCoefficientTerms()) values.push_back(dialogue::Coefficient(t.n, t.a, t.b));
  return values;
}

const std::vector<Extended> kValues = Coefficients();

void RealToText(benchmark::State& state, std::int32_t width, std::int32_t decimals) {
  Cycle(state, kValues, [=](Extended x) { benchmark::DoNotOptimize(console::RealToText(x, width, decimals)); });
}

BENCHMARK_CAPTURE(RealToText, w5_d2, 5, 2);
BENCHMARK_CAPTURE(RealToText, d17, 0, 17);

// The C library formats the x87 form's long double only.
template <class Real>
void Snprintf(benchmark::State& state, const char* format) {
  Cycle(state, kValues, [=](Real x) {
    char text[64];
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, format, x));
    benchmark::ClobberMemory();
  });
}

template <class Real>
bool RegisterSnprintf() {
  if constexpr (std::is_same_v<Real, long double>) {
    benchmark::RegisterBenchmark("Snprintf/w5_d2", Snprintf<Real>, "%5.2Lf");
    benchmark::RegisterBenchmark("Snprintf/d17", Snprintf<Real>, "%.17Lf");
  }
  return true;
}

[[maybe_unused]] const bool kSnprintfRegistered = RegisterSnprintf<Extended>();

}  // namespace
