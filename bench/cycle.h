// The loop of every benchmark here: one conversion per iteration, of the
// entries of a table in turn, so that no single value is measured alone.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <iterator>

template <typename Table, typename Convert>
void Cycle(benchmark::State& state, const Table& table, Convert convert) {
  std::size_t i = 0;
  for (auto _ : state) {
    convert(table[i]);
    i = i + 1 == std::size(table) ? 0 : i + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
