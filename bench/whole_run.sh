#!/bin/sh
# The whole run against the least that a run can do: the program and
# minimal_run (the same read and write calls with the same bytes) side by
# side, with the 13 lines of run_input.txt piped in and standard output on
# a file. The timed runs read the lines from the file itself, so that no
# writer process is timed with them; the read is the same one call.
# Prints instructions (callgrind), wall time (hyperfine), peak memory
# (/usr/bin/time) and the system calls (strace) of both, and the ratios,
# the bytes written and the C library functions that each imports, and
# the instructions of the program linked statically, as the tarballs hold
# it, beside the shared one's. Then the same input with standard output on
# a terminal, the pseudo-terminal of script(1): the program in a UTF-8
# locale, where its output is converted and each statement is one write,
# and in the C locale, where it is not; minimal_run writes its blocks there
# as on a file. Last it says whether the program's instructions on a file
# are within 1.25 times the minimal program's, the budget of a run, and
# fails where they are not.
#
#   bench/whole_run.sh [BUILD]     BUILD defaults to the folder of the bench preset
#
# Needs valgrind, hyperfine, time, strace and script, and Google
# Benchmark for the build; says which are missing, with their packages.
set -eu
# The runs are in the UTF-8 locale of a desktop, in which the program
# converts its output for a terminal.
export LC_ALL=C.UTF-8
cd "$(dirname "$0")/.."
build=${1:-$(cmake/preset_folders bench)}
budget=1.25

missing=""
need() {
  command -v "$1" >/dev/null 2>&1 ||
    missing="$missing $1 (package $(cmake/tool_package "$1")),"
}
for tool in cmake objdump valgrind hyperfine strace script /usr/bin/time; do need "$tool"; done
if [ -n "$missing" ]; then
  echo "whole_run.sh: not installed:${missing%,}" >&2
  exit 1
fi

# A configure that failed leaves its cache but no build system behind: it
# is run again until it has generated one.
if [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; then
  cmake --preset bench -B "$build" >/dev/null || {
    echo "whole_run.sh: configuring $build failed (above)" >&2
    exit 1
  }
fi
cmake --build "$build" -j "$(nproc)" --target vektor vektor_static minimal_run >/dev/null

input=bench/run_input.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program=$build/vektor
static=$build/static/vektor
minimal=$build/bench/minimal_run

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

# The wall times, unlike the instructions, change with what else the
# machine runs: its load is shown with them.
load() { cut -d ' ' -f 1 /proc/loadavg 2>/dev/null || echo unknown; }
load_before=$(load)

# Instructions: the same count on every run of the same binary, input and
# environment. The dynamic loader reads every variable of the environment
# at start, some 500 instructions each in either program, so the ratio is
# also given for an environment of the locale alone.
instructions() {
  cat "$input" | "$@" 2>&1 >"$work/out" | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
callgrind="valgrind --tool=callgrind --callgrind-out-file=/dev/null"
program_ir=$(instructions $callgrind "$program")
minimal_ir=$(instructions $callgrind "$minimal")
program_bare_ir=$(instructions env -i LC_ALL="$LC_ALL" $callgrind "$program")
minimal_bare_ir=$(instructions env -i LC_ALL="$LC_ALL" $callgrind "$minimal")
# The static program has no loader to start and no library to bind.
static_ir=$(instructions $callgrind "$static")
static_bare_ir=$(instructions env -i LC_ALL="$LC_ALL" $callgrind "$static")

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
printf '%-22s %12s %12s %7s\n' "  LC_ALL alone" "$program_bare_ir" "$minimal_bare_ir" \
  "$(ratio "$program_bare_ir" "$minimal_bare_ir")"
printf '%-22s %12.6f %12.6f %7s\n' "wall time, median s" "$program_wall" "$minimal_wall" \
  "$(ratio "$program_wall" "$minimal_wall")"
printf '%-22s %12s %12s %7s\n' "peak RSS, KiB" "$program_rss" "$minimal_rss" "$(ratio "$program_rss" "$minimal_rss")"
printf '%-22s %12s %12s\n' "bytes written" "$(cat "$input" | "$program" | wc -c)" "$(cat "$input" | "$minimal" | wc -c)"
# Each is bound at start (immediate binding), whether the run calls it or not.
imports() { objdump -T "$1" | grep -c 'DF \*UND\*'; }
printf '%-22s %12s %12s\n' "functions imported" "$(imports "$program")" "$(imports "$minimal")"
echo
printf '%-22s %12s %12s %7s\n' "linked statically" "static" "shared" "ratio"
printf '%-22s %12s %12s %7s\n' "instructions" "$static_ir" "$program_ir" "$(ratio "$static_ir" "$program_ir")"
printf '%-22s %12s %12s %7s\n' "  LC_ALL alone" "$static_bare_ir" "$program_bare_ir" \
  "$(ratio "$static_bare_ir" "$program_bare_ir")"
echo
echo "system calls (vektor, minimal C):"
join -a 1 -a 2 -e 0 -o 0,1.2,2.2 "$work/program.calls" "$work/minimal.calls" |
  awk '{ printf "  %-16s %4s %4s\n", $1, $2, $3 }'

# On a terminal. Each command runs under script(1), whose pseudo-terminal
# is the controlling terminal, /dev/tty, of what it starts.
on_terminal() { script -qec "$1" /dev/null >/dev/null; }

terminal_instructions() {
  on_terminal "LC_ALL=$2 valgrind --tool=callgrind --callgrind-out-file=/dev/null --log-file=$work/log $1 <$input >/dev/tty"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}
utf8_ir=$(terminal_instructions "$program" C.UTF-8)
c_ir=$(terminal_instructions "$program" C)
minimal_tty_ir=$(terminal_instructions "$minimal" C)

on_terminal "hyperfine --warmup 50 --runs 2000 --export-json $work/terminal.json \
  'LC_ALL=C.UTF-8 $program <$input >/dev/tty' 'LC_ALL=C $program <$input >/dev/tty' \
  '$minimal <$input >/dev/tty' >/dev/null 2>&1"
medians=$(sed -n 's/.*"median": *\([0-9.e-]*\).*/\1/p' "$work/terminal.json")
utf8_wall=$(echo "$medians" | sed -n 1p)
c_wall=$(echo "$medians" | sed -n 2p)
minimal_tty_wall=$(echo "$medians" | sed -n 3p)

terminal_writes() {
  on_terminal "LC_ALL=$2 strace -e trace=write -o $work/writes $1 <$input >/dev/tty"
  grep -c '^write(1,' "$work/writes"
}

echo
printf '%-22s %12s %12s %12s\n' "on a terminal" "vektor UTF-8" "vektor C" "minimal C"
printf '%-22s %12s %12s %12s\n' "instructions" "$utf8_ir" "$c_ir" "$minimal_tty_ir"
printf '%-22s %12.6f %12.6f %12.6f\n' "wall time, median s" "$utf8_wall" "$c_wall" "$minimal_tty_wall"
printf '%-22s %12s %12s %12s\n' "writes" "$(terminal_writes "$program" C.UTF-8)" \
  "$(terminal_writes "$program" C)" "$(terminal_writes "$minimal" C)"
echo
echo "environment: $(env | wc -l) variables"
echo "load average (1 min) on $(nproc) cores: $load_before at the start, $(load) at the end"
# The budget of a run on a file: at most 1.25 times the minimal program's
# instructions.
times="$(ratio "$program_ir" "$minimal_ir") times the minimal C program's instructions"
if awk -v a="$program_ir" -v b="$minimal_ir" -v budget="$budget" 'BEGIN { exit !(a <= budget * b) }'; then
  echo "within the budget of $budget: $times"
else
  echo "over the budget of $budget: $times" >&2
  exit 1
fi
