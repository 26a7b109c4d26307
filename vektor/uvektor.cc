/*
 * Runs the console dialogue that fills and lists a vector, and computes figures from one.
 * Positions count from 1 while the array is indexed from 0, hence the i - 1 and best - 1. Each
 * group of console calls ends in CheckIoStatus, before the next group starts. The statistics do no
 * input or output and share no state.
 */
#include "vektor/uvektor.h"

#include "console/input.h"
#include "console/output.h"
#include "failures/check.h"

namespace vektor {

using console::ConsoleIn;
using console::ConsoleOut;
using failures::CheckIoStatus;

void EnterVektor(TVektor& v) {
  console::WriteText(ConsoleOut, kEnterTitle.view(), 0);
  console::WriteLineEnd(ConsoleOut);
  CheckIoStatus();
#pragma GCC unroll 1
  for (std::int32_t i = 1; i <= VektorSize; ++i) {
    console::WriteInteger(ConsoleOut, i, 0);
    console::WriteText(ConsoleOut, kComponentText.view(), 0);
    // The prompt has no line end after it, so it is flushed before the read.
    console::StatementFlush(ConsoleOut);
    CheckIoStatus();
    // Stored before the check: a bad line still leaves its component set.
    v[i - 1] = console::ReadInteger(ConsoleIn);
    console::SkipRestOfLine(ConsoleIn);
    CheckIoStatus();
  }
  console::WriteText(ConsoleOut, kEnterDone.view(), 0);
  console::WriteLineEnd(ConsoleOut);
  CheckIoStatus();
}

void ListVektor(const TVektor& v) {
  console::WriteText(ConsoleOut, kListTitle.view(), 0);
  console::WriteLineEnd(ConsoleOut);
  CheckIoStatus();
  for (std::int32_t i = 1; i <= VektorSize; ++i) {
    console::WriteInteger(ConsoleOut, i, 0);
    console::WriteText(ConsoleOut, kComponentText.view(), 0);
    console::WriteInteger(ConsoleOut, v[i - 1], 0);
    console::WriteLineEnd(ConsoleOut);
    CheckIoStatus();
  }
  console::WriteText(ConsoleOut, kListDone.view(), 0);
  console::WriteLineEnd(ConsoleOut);
  CheckIoStatus();
}

std::int32_t IndexOfMax(const TVektor& v) {
  std::int32_t best = 1;
  for (std::int32_t i = 2; i <= VektorSize; ++i) {
    // Strict, so a later equal does not displace an earlier one: 3, 7, 7, 1, 0, 2 gives 2.
    if (v[i - 1] > v[best - 1]) best = i;
  }
  return best;
}

std::int32_t IndexOfMin(const TVektor& v) {
  std::int32_t best = 1;
  for (std::int32_t i = 2; i <= VektorSize; ++i) {
    if (v[i - 1] < v[best - 1]) best = i;
  }
  return best;
}

std::int32_t MaxComponent(const TVektor& v) { return v[IndexOfMax(v) - 1]; }
std::int32_t MinComponent(const TVektor& v) { return v[IndexOfMin(v) - 1]; }

console::Int128 ScalarProduct(const TVektor& a, const TVektor& b) {
  console::Int128 sum = 0;
  // Widened before multiplying: 65536 * 65536 would already overflow 32 bits.
  for (std::size_t i = 0; i < a.size(); ++i) sum += console::Int128{a[i]} * b[i];
  return sum;
}

console::Int128 ComponentSum(const TVektor& v) {
  console::Int128 sum = 0;
  // The sum is wide because two components can exceed 32 bits, as 2147483647 + 1 does.
  for (const std::int32_t component : v) sum += component;
  return sum;
}

}  // namespace vektor
