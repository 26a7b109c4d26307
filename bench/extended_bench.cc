// The operations of the extended real in the form that the build chose:
// the coefficient's chain, from the three integers to the quotient, as the
// dialogue computes it. bench/model_vs_x87.sh runs it in both forms.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "bench/coefficients.h"
#include "bench/cycle.h"
#include "dialogue/coefficient.h"
#include "extended/extended.h"

namespace {

using extended::Extended;

const std::vector<CoefficientTerms> kTerms = RandomCoefficientTerms();

Extended Coefficient(const CoefficientTerms& t) { return dialogue::Coefficient(t.n, t.a, t.b); }

const char* const kForm = std::is_same_v<Extended, long double> ? "x87" : "model";

// One coefficient after another, each free to overlap the next.
void Chain(benchmark::State& state) {
  Cycle(state, kTerms, [](const CoefficientTerms& t) { benchmark::DoNotOptimize(Coefficient(t)); });
  state.SetLabel(kForm);
}

// Each coefficient waits for the one before it, whose last significand bit
// picks the next terms: the time of one, as the dialogue computes it.
void ChainLatency(benchmark::State& state) {
  std::size_t i = 0;
  for (auto _ : state) {
    const std::uint64_t bits = extended::PartsOf(Coefficient(kTerms[i])).significand;
    i = (i + 1 + (bits & 1)) % kTerms.size();
  }
  benchmark::DoNotOptimize(i);
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(kForm);
}

BENCHMARK(Chain);
BENCHMARK(ChainLatency);

}  // namespace
