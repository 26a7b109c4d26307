// The software model's form of the extended real delivers the faults that
// the x87 would raise through the platform's fault handler: the x87's
// exception code, and the address in the code that called the operation.
// Built only where the build chose the model.
#include <gtest/gtest.h>

#include <cstdint>

#include "extended/extended.h"
#include "platform/memory_backend.h"
#include "platform/platform.h"
#include "tests/unit/extended_values.h"

namespace {

using extended::Extended;
using test_values::Bits;
using test_values::Integer;

platform::FaultRecord delivered;
void Record(const platform::FaultRecord& record) { delivered = record; }

void Keep(const Extended& x) { asm volatile("" : : "m"(x)); }

// Each fault from a call site of its own, so that its address can be
// placed.
[[gnu::noinline]] void RootOfMinusOne() { Keep(extended::SquareRoot(Integer(-1))); }
[[gnu::noinline]] void OneOverZero() { Keep(extended::Divide(Integer(1), Integer(0))); }
[[gnu::noinline]] void SquareOfTheLargest() {
  const Extended largest = Bits(false, 0x7FFE, ~std::uint64_t{0});
  Keep(extended::Multiply(largest, largest));
}
[[gnu::noinline]] void ZeroTimesInfinity() { Keep(extended::Multiply(Integer(0), extended::PositiveInfinity())); }
[[gnu::noinline]] void CompareSignallingNaN() {
  // A NaN whose quiet bit is clear.
  const bool less = extended::Less(Bits(false, 0x7FFF, 0x8000000000000001), Integer(1));
  asm volatile("" : : "r"(less));
}

struct Case {
  const char* name;
  void (*call)();
  std::uint32_t code;
};

TEST(ModelForm, FaultReachesTheHandlerWithItsCodeAndTheCaller) {
  const Case cases[] = {
      {"sqrt(-1)", RootOfMinusOne, platform::fault_code::FloatInvalidOperation},
      {"1/0", OneOverZero, platform::fault_code::FloatDivideByZero},
      {"largest^2", SquareOfTheLargest, platform::fault_code::FloatOverflow},
      {"0*inf", ZeroTimesInfinity, platform::fault_code::FloatInvalidOperation},
      {"sNaN < 1", CompareSignallingNaN, platform::fault_code::FloatInvalidOperation},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::memory::Reset();
    platform::InstallFaultHandler(Record);
    delivered = {};
    // The handler returned, so the process would end: the memory backend
    // throws instead.
    EXPECT_THROW(c.call(), platform::memory::UnhandledFault);
    platform::RemoveFaultHandler();
    EXPECT_EQ(delivered.code, c.code);
    // The return address into the calling function: past its start, and
    // within its few instructions.
    const auto caller = reinterpret_cast<std::uintptr_t>(c.call);
    const auto address = reinterpret_cast<std::uintptr_t>(delivered.address);
    EXPECT_GT(address, caller);
    EXPECT_LT(address, caller + 1024);
  }
}

// Underflow, inexact and denormal results are masked on the x87 under the
// program's control word: nothing is delivered.
TEST(ModelForm, MaskedFlagsDeliverNothing) {
  platform::memory::Reset();
  platform::InstallFaultHandler(Record);
  delivered = {};
  const Extended smallest_normal = Bits(false, 1, std::uint64_t{1} << 63);
  Keep(extended::Multiply(smallest_normal, Bits(false, 0x3FFE, std::uint64_t{1} << 63)));  // a subnormal half
  Keep(extended::Divide(Integer(1), Integer(3)));                                          // inexact
  Keep(extended::Multiply(Bits(false, 0, 1), Integer(3)));                                 // a denormal operand
  platform::RemoveFaultHandler();
  EXPECT_EQ(delivered.code, 0u);
}

}  // namespace
