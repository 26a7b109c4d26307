// The software model's form of the extended real delivers the faults that
// the x87 would raise through the platform's fault handler: the x87's
// exception code, and the address in the code that called the operation.
// Built only where the build chose the model.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "extended/extended.h"
#include "platform/memory_backend.h"
#include "platform/platform.h"
#include "tests/unit/extended_operands.h"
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
    // within its few instructions, where a function pointer is the address
    // of its code.
    if (!VEKTOR_CODE_ADDRESSES) continue;
    const auto caller = reinterpret_cast<std::uintptr_t>(c.call);
    const auto address = reinterpret_cast<std::uintptr_t>(delivered.address);
    EXPECT_GT(address, caller);
    EXPECT_LT(address, caller + 1024);
  }
  if (!VEKTOR_CODE_ADDRESSES) {
    GTEST_SKIP() << "the callers: a WebAssembly function pointer is an index in a table, not the address of code";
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

// The form on every member, or pair, of the edge operands: where the model
// says the x87 faults, the form delivers that fault and does not return;
// elsewhere it returns the model's result.
std::string FaultName(std::uint32_t code) {
  switch (code) {
    case 0: return "no fault";
    case platform::fault_code::FloatInvalidOperation: return "invalid operation";
    case platform::fault_code::FloatDivideByZero: return "division by zero";
    case platform::fault_code::FloatOverflow: return "overflow";
  }
  return "another fault";
}

std::uint32_t CodeOf(extended::model::Fault fault) {
  using extended::model::Fault;
  if (fault == Fault::InvalidOperation) return platform::fault_code::FloatInvalidOperation;
  if (fault == Fault::DivideByZero) return platform::fault_code::FloatDivideByZero;
  return fault == Fault::Overflow ? platform::fault_code::FloatOverflow : 0;
}

// What the form did: the text of what `call` returned, or the fault that
// it delivered.
template <class Call>
std::string Delivered(Call call) {
  try {
    return call();
  } catch (const platform::memory::UnhandledFault& fault) {
    return FaultName(fault.record.code);
  }
}

// What the model says the form does: deliver `fault`, or return `result`.
std::string Said(extended::model::Fault fault, const std::string& result) {
  return fault != extended::model::Fault::None ? FaultName(CodeOf(fault)) : result;
}

std::string Text(Extended x) { return extended::Describe(extended::PartsOf(x)); }
std::string Text(bool b) { return b ? "true" : "false"; }

TEST(ModelForm, EdgeOperandsAsTheModelSays) {
  namespace model = extended::model;
  platform::memory::Reset();
  const std::vector<extended::ExtendedParts> edges = operands::Edges();
  int differences = 0;
  const auto expect = [&](const char* name, const std::string& operands, const std::string& said,
                          const std::string& did) {
    if (said == did || ++differences > 10) return;
    ADD_FAILURE() << name << "(" << operands << "): the model gives " << said << ", the form " << did;
  };
  for (const extended::ExtendedParts& pa : edges) {
    const Extended a = extended::FromParts(pa);
    for (const extended::ExtendedParts& pb : edges) {
      const Extended b = extended::FromParts(pb);
      const std::string operands = extended::Describe(pa) + ", " + extended::Describe(pb);
      const model::Outcome product = model::Multiply(a, b);
      expect("Multiply", operands, Said(product.fault, Text(product.value())),
             Delivered([&] { return Text(extended::Multiply(a, b)); }));
      const model::Outcome quotient = model::Divide(a, b);
      expect("Divide", operands, Said(quotient.fault, Text(quotient.value())),
             Delivered([&] { return Text(extended::Divide(a, b)); }));
      const model::Order order = model::Less(a, b);
      expect("Less", operands, Said(order.fault, Text(order.less)),
             Delivered([&] { return Text(extended::Less(a, b)); }));
    }
    const model::Outcome root = model::SquareRoot(a);
    expect("SquareRoot", extended::Describe(pa), Said(root.fault, Text(root.value())),
           Delivered([&] { return Text(extended::SquareRoot(a)); }));
    const model::Integer integer = model::RoundToInteger(a);
    expect("RoundToInteger", extended::Describe(pa), Said(integer.fault, std::to_string(integer.value)),
           Delivered([&] { return std::to_string(extended::RoundToInteger(a)); }));
  }
}

}  // namespace
