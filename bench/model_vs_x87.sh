#!/bin/sh
# The software model of the extended real against the x87: the benchmarks
# of the extended real and of RealToText, built once with each form and run
# in turn, A B A B ..., so that a drift of the machine's speed falls on
# both. Prints the median time of each form and the median of the ratios
# of the pairs.
#
#   bench/model_vs_x87.sh [PAIRS]     PAIRS defaults to 11
#
# Needs Google Benchmark; builds in the folders of the presets bench and
# bench-model.
set -eu
cd "$(dirname "$0")/.."
pairs=${1:-11}
filter='Chain|RealToText'
x87_build=$(cmake/preset_folders bench)
model_build=$(cmake/preset_folders bench-model)
for preset in bench bench-model; do
  build=$(cmake/preset_folders $preset)
  [ -f "$build/Makefile" ] || cmake --preset $preset >/dev/null
  cmake --build "$build" -j "$(nproc)" --target vektor_bench >/dev/null
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
i=0
while [ "$i" -lt "$pairs" ]; do
  for form in x87 model; do
    build=$x87_build
    [ "$form" = model ] && build=$model_build
    # name,iterations,real_time,cpu_time,...: the CPU time in ns of each.
    "$build/bench/vektor_bench" --benchmark_filter="$filter" --benchmark_format=csv 2>/dev/null |
      awk -F, -v run="$i" -v form="$form" 'NR > 1 { gsub(/"/, "", $1); print $1, run, form, $4 }' >>"$work/times"
  done
  i=$((i + 1))
done

awk '
  function median(values, n,    i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
      t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
    }
    return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
  }
  { time[$1, $2, $3] = $4; if (!($1 in seen)) { seen[$1] = 1; names[++count] = $1 } runs = $2 + 1 }
  END {
    printf "%-22s %10s %10s %10s\n", "benchmark", "x87 ns", "model ns", "model/x87"
    for (k = 1; k <= count; k++) {
      name = names[k]; n = 0
      for (r = 0; r < runs; r++) {
        if (!((name, r, "x87") in time) || !((name, r, "model") in time)) continue
        n++; x[n] = time[name, r, "x87"]; m[n] = time[name, r, "model"]; q[n] = m[n] / x[n]
      }
      if (n > 0) printf "%-22s %10.2f %10.2f %10.2f\n", name, median(x, n), median(m, n), median(q, n)
    }
    printf "pairs of runs: %d\n", runs
  }' "$work/times"
