// RealToText against the C library's long double formatting, on the values
// the program writes: correlation coefficients of random vectors.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <vector>

#include "bench/cycle.h"
#include "console/real_text.h"

namespace {

using extended::Extended;

// The coefficients of 1024 pairs of vectors with components from -100 to
// 100, computed as the program computes them.
std::vector<Extended> Coefficients() {
  std::minstd_rand random(20240601);
  std::uniform_int_distribution<int> component(-100, 100);
  std::vector<Extended> values;
  while (values.size() < 1024) {
    long long sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int i = 0; i < 6; ++i) {
      const long long x = component(random);
      const long long y = component(random);
      sx += x;
      sy += y;
      sxx += x * x;
      syy += y * y;
      sxy += x * y;
    }
    const long long a = 6 * sxx - sx * sx;
    const long long b = 6 * syy - sy * sy;
    if (a == 0 || b == 0) continue;
    const Extended root = extended::SquareRoot(extended::Multiply(a, b));
    values.push_back(extended::Divide(6 * sxy - sx * sy, root));
  }
  return values;
}

const std::vector<Extended> kValues = Coefficients();

void RealToText(benchmark::State& state, std::int32_t width, std::int32_t decimals) {
  Cycle(state, kValues, [=](Extended x) { benchmark::DoNotOptimize(console::RealToText(x, width, decimals)); });
}

void Snprintf(benchmark::State& state, const char* format) {
  Cycle(state, kValues, [=](Extended x) {
    char text[64];
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, format, x));
    benchmark::ClobberMemory();
  });
}

BENCHMARK_CAPTURE(RealToText, w5_d2, 5, 2);
BENCHMARK_CAPTURE(Snprintf, w5_d2, "%5.2Lf");
BENCHMARK_CAPTURE(RealToText, d17, 0, 17);
BENCHMARK_CAPTURE(Snprintf, d17, "%.17Lf");

}  // namespace
