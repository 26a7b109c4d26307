// The integer conversions against the standard library's: ParseInteger
// against std::from_chars and strtol on the tokens a user types, and
// IntegerToText against std::to_chars on the values the program writes.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bench/cycle.h"
#include "console/integer_text.h"

namespace {

// Mostly short components, a few at the ends of the 32-bit range.
constexpr std::string_view kTokens[] = {"1",  "2",  "-3",  "4",     "5",          "6",           "12", "-7",
                                        "42", "0",  "100", "-250",  "1000",       "65535",       "35", "-35",
                                        "99", "-1", "7",   "31337", "2147483647", "-2147483648", "8",  "-123456"};

// Indices, components, and the scalar products and sums of the reports.
constexpr std::int64_t kValues[] = {1,  2,  3,   4,   5,          6,           -3,           89,
                                    -7, 42, 182, -63, 2450,       100,         -250,         0,
                                    56, 12, -99, 35,  2147483647, -2147483648, -45097156608, 6413125869375586304};

void ParseInteger(benchmark::State& state) {
  Cycle(state, kTokens, [](std::string_view token) { benchmark::DoNotOptimize(console::ParseInteger(token)); });
}

// Each alternative is asked what ParseInteger answers: a value, or that
// the whole token is not one.
void FromChars(benchmark::State& state) {
  Cycle(state, kTokens, [](std::string_view token) {
    std::int32_t value = 0;
    const char* const end = token.data() + token.size();
    const std::from_chars_result result = std::from_chars(token.data(), end, value);
    benchmark::DoNotOptimize(result.ec == std::errc{} && result.ptr == end ? value : -1);
  });
}

// The same behind a call, as ParseInteger is here: a template in a header
// is otherwise compiled into the loop itself.
[[gnu::noinline]] bool FromCharsCall(std::string_view token, std::int32_t& value) {
  const char* const end = token.data() + token.size();
  const std::from_chars_result result = std::from_chars(token.data(), end, value);
  return result.ec == std::errc{} && result.ptr == end;
}

void FromCharsBehindACall(benchmark::State& state) {
  Cycle(state, kTokens, [](std::string_view token) {
    std::int32_t value = 0;
    benchmark::DoNotOptimize(FromCharsCall(token, value) ? value : -1);
  });
}

// The literals end in a zero byte, as strtol needs.
void Strtol(benchmark::State& state) {
  Cycle(state, kTokens, [](std::string_view token) {
    char* end;
    const long value = std::strtol(token.data(), &end, 10);
    benchmark::DoNotOptimize(end == token.data() + token.size() ? value : -1);
  });
}

void IntegerToText(benchmark::State& state) {
  Cycle(state, kValues, [](std::int64_t value) { benchmark::DoNotOptimize(console::IntegerToText(value)); });
}

void ToChars(benchmark::State& state) {
  Cycle(state, kValues, [](std::int64_t value) {
    char text[24];
    benchmark::DoNotOptimize(std::to_chars(text, text + sizeof text, value));
    benchmark::ClobberMemory();
  });
}

BENCHMARK(ParseInteger);
BENCHMARK(FromChars);
BENCHMARK(FromCharsBehindACall);
BENCHMARK(Strtol);
BENCHMARK(IntegerToText);
BENCHMARK(ToChars);

}  // namespace
