#!/bin/sh
# The whole run against the least that a run can do: the program and
# minimal_run (the same read and write calls with the same bytes) side by
# side, with the 13 lines of run_input.txt piped in and standard output on
# a file. The timed runs read the lines from the file itself, so that no
# writer process is timed with them; the read is the same one call.
# Prints instructions (callgrind), wall time (hyperfine), peak memory
# (/usr/bin/time) and the system calls (strace) of both, and the ratios.
#
#   bench/whole_run.sh [BUILD]     BUILD defaults to build-bench
#
# Needs valgrind, hyperfine, time and strace (Debian packages of those
# names) and Google Benchmark's headers (libbenchmark-dev) for the build.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-bench}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DVEKTOR_BENCH=ON -DVEKTOR_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target vektor minimal_run >/dev/null

input=bench/run_input.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$build/vektor
minimal=$build/bench/minimal_run

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# Instructions: the same count on every run of the same binary and input.
instructions() {
  cat "$input" | valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >"$work/out" |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
program_ir=$(instructions "$program")
minimal_ir=$(instructions "$minimal")

# Peak resident memory: the median of 21 runs, in KiB.
peak() {
  for _ in $(seq 21); do
    cat "$input" | /usr/bin/time -f '%M' "$1" 2>&1 >"$work/out" | tail -n 1
  done | sort -n | sed -n 11p
}
program_rss=$(peak "$program")
minimal_rss=$(peak "$minimal")

# Wall time: hyperfine runs the two in turn and subtracts its shell.
hyperfine --warmup 50 --runs 2000 --export-json "$work/times.json" \
  "$program <$input >$work/out" "$minimal <$input >$work/out" >/dev/null 2>&1
medians=$(sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$work/times.json")
program_wall=$(echo "$medians" | sed -n 1p)
minimal_wall=$(echo "$medians" | sed -n 2p)

# System calls, by name.
syscalls() {
  cat "$input" | strace -c -f -o "$work/strace" "$1" >"$work/out"
  awk '$1 ~ /^[0-9.]+$/ && $NF != "total" { print $NF, $4 }' "$work/strace" | sort
}
syscalls "$program" >"$work/program.calls"
syscalls "$minimal" >"$work/minimal.calls"

printf '%-22s %12s %12s %7s\n' "" "vektor" "minimal C" "ratio"
printf '%-22s %12s %12s %7s\n' "instructions" "$program_ir" "$minimal_ir" "$(ratio "$program_ir" "$minimal_ir")"
printf '%-22s %12.6f %12.6f %7s\n' "wall time, median s" "$program_wall" "$minimal_wall" \
  "$(ratio "$program_wall" "$minimal_wall")"
printf '%-22s %12s %12s %7s\n' "peak RSS, KiB" "$program_rss" "$minimal_rss" "$(ratio "$program_rss" "$minimal_rss")"
echo
echo "system calls (vektor, minimal C):"
join -a 1 -a 2 -e 0 -o 0,1.2,2.2 "$work/program.calls" "$work/minimal.calls" |
  awk '{ printf "  %-16s %4s %4s\n", $1, $2, $3 }'
