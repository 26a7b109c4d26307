// The software model against the x87 itself: each operation on operands of
// every class, drawn at random and the fixed edge operands, through both,
// compared bit for bit, together with whether the x87 raises a fault under
// the program's control word. The x87 runs with its exceptions masked, and
// its status word tells which it raised.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "extended/model.h"
#include "extended/x87.h"
#include "tests/unit/extended_operands.h"
#include "tests/unit/model_suite.h"
#include "tests/unit/parts_text.h"

namespace {

using extended::ExtendedParts;
using extended::Int128;
using extended::model::Fault;
namespace model = extended::model;
namespace x87 = extended::x87;

// The program's control word with every exception masked.
constexpr std::uint16_t kMaskedControl = 0x1332 | 0x3F;

// The status word's flags of the three faults.
constexpr std::uint16_t kInvalid = 0x01;
constexpr std::uint16_t kZeroDivide = 0x04;
constexpr std::uint16_t kOverflow = 0x08;

Fault FaultOf(std::uint16_t status) {
  if ((status & kInvalid) != 0) return Fault::InvalidOperation;
  if ((status & kZeroDivide) != 0) return Fault::DivideByZero;
  if ((status & kOverflow) != 0) return Fault::Overflow;
  return Fault::None;
}

// Runs `operation` on the x87 between clearing its exceptions and reading
// them back. The operands pass through memory that the first statement may
// change and the result through memory that the last one reads, so that
// the operation cannot move out from between the two.
template <class Result>
Result Finish(Fault* fault, Result result) {
  std::uint16_t status;
  asm volatile("fnstsw %0" : "=m"(status) : "m"(result));
  *fault = FaultOf(status);
  return result;
}

template <class Operation>
auto OnX87(Fault* fault, Operation operation, long double a) {
  asm volatile("fnclex" : "+m"(a));
  return Finish(fault, operation(a));
}

template <class Operation>
auto OnX87(Fault* fault, Operation operation, long double a, long double b) {
  asm volatile("fnclex" : "+m"(a), "+m"(b));
  return Finish(fault, operation(a, b));
}

std::string Text(const ExtendedParts& x) { return extended::Describe(x); }

std::string Text(Int128 n) {
  char text[40];
  std::snprintf(text, sizeof text, "%016llX%016llX",
                static_cast<unsigned long long>(static_cast<extended::UInt128>(n) >> 64),
                static_cast<unsigned long long>(n));
  return text;
}

const char* Text(Fault fault) {
  static const char* const kNames[] = {"no fault", "invalid operation", "division by zero", "overflow"};
  return kNames[static_cast<int>(fault)];
}

// The program's control word with every exception masked, for the length
// of a test.
class MaskedX87 : public testing::Test {
 protected:
  void SetUp() override {
    asm volatile("fnstcw %0" : "=m"(saved_control_));
    asm volatile("fldcw %0" : : "m"(kMaskedControl));
  }
  void TearDown() override { asm volatile("fnclex\n\tfldcw %0" : : "m"(saved_control_)); }

 private:
  std::uint16_t saved_control_ = 0;
};

class MODEL_SUITE(DifferentialTest) : public MaskedX87 {
 protected:
  const long runs_ = operands::RunsPerOperation(100000);
  operands::Source source_{operands::Seed(20240612)};
};

// Each comparison of one operation on its operands adds a failure where the
// two differ and counts it in `differences`.
using BinaryModel = model::Outcome (*)(model::Real, model::Real);
using BinaryX87 = long double (*)(long double, long double);

void ExpectSameBinary(const char* name, BinaryModel on_model, BinaryX87 on_x87, const ExtendedParts& a,
                      const ExtendedParts& b, int* differences) {
  Fault x87_fault;
  const ExtendedParts expected = x87::PartsOf(OnX87(&x87_fault, on_x87, x87::FromParts(a), x87::FromParts(b)));
  const model::Outcome outcome = on_model(model::FromParts(a), model::FromParts(b));
  const ExtendedParts actual = model::PartsOf(outcome.value());
  if (actual == expected && outcome.fault == x87_fault) return;
  ++*differences;
  ADD_FAILURE() << name << "(" << Text(a) << ", " << Text(b) << "): the x87 gives " << Text(expected) << " with "
                << Text(x87_fault) << ", the model " << Text(actual) << " with " << Text(outcome.fault);
}

void ExpectSameSquareRoot(const ExtendedParts& a, int* differences) {
  Fault x87_fault;
  const ExtendedParts expected = x87::PartsOf(OnX87(&x87_fault, x87::SquareRoot, x87::FromParts(a)));
  const model::Outcome outcome = model::SquareRoot(model::FromParts(a));
  const ExtendedParts actual = model::PartsOf(outcome.value());
  if (actual == expected && outcome.fault == x87_fault) return;
  ++*differences;
  ADD_FAILURE() << "SquareRoot(" << Text(a) << "): the x87 gives " << Text(expected) << " with " << Text(x87_fault)
                << ", the model " << Text(actual) << " with " << Text(outcome.fault);
}

// The x87 form converts a 128-bit integer with the compiler's run-time,
// which the program uses on x86.
void ExpectSameFromInteger(Int128 n, int* differences) {
  const ExtendedParts expected = x87::PartsOf(x87::ExtendedFromInteger(n));
  const ExtendedParts actual = model::PartsOf(model::FromInteger(n));
  if (actual == expected) return;
  ++*differences;
  ADD_FAILURE() << "FromInteger(" << Text(n) << "): the x87 form gives " << Text(expected) << ", the model "
                << Text(actual);
}

void ExpectSameLess(const ExtendedParts& a, const ExtendedParts& b, int* differences) {
  Fault x87_fault;
  const bool expected = OnX87(&x87_fault, x87::Less, x87::FromParts(a), x87::FromParts(b));
  const model::Order order = model::Less(model::FromParts(a), model::FromParts(b));
  if (order.less == expected && order.fault == x87_fault) return;
  ++*differences;
  ADD_FAILURE() << "Less(" << Text(a) << ", " << Text(b) << "): the x87 says " << expected << " with "
                << Text(x87_fault) << ", the model " << order.less << " with " << Text(order.fault);
}

// The integer means something only where there is no fault.
void ExpectSameRoundToInteger(const ExtendedParts& a, int* differences) {
  Fault x87_fault;
  const std::uint64_t expected = OnX87(&x87_fault, x87::RoundToInteger, x87::FromParts(a));
  const model::Integer integer = model::RoundToInteger(model::FromParts(a));
  if (integer.fault == x87_fault && (x87_fault != Fault::None || integer.value == expected)) return;
  ++*differences;
  ADD_FAILURE() << "RoundToInteger(" << Text(a) << "): the x87 form gives " << expected << " with " << Text(x87_fault)
                << ", the model " << integer.value << " with " << Text(integer.fault);
}

// |x| never faults, also for a signalling NaN.
void ExpectSameMagnitude(const ExtendedParts& a, int* differences) {
  Fault x87_fault;
  const ExtendedParts expected = x87::PartsOf(OnX87(
      &x87_fault, [](long double x) { return x87::Magnitude(x); }, x87::FromParts(a)));
  const ExtendedParts actual = model::PartsOf(model::Magnitude(model::FromParts(a)));
  if (actual == expected && x87_fault == Fault::None) return;
  ++*differences;
  ADD_FAILURE() << "Magnitude(" << Text(a) << "): the x87 gives " << Text(expected) << " with " << Text(x87_fault)
                << ", the model " << Text(actual);
}

TEST_F(MODEL_SUITE(DifferentialTest), Multiply) {
  int differences = 0;
  for (long i = 0; i < runs_ && differences < 10; ++i) {
    const auto [a, b] = source_.ProductOperands();
    ExpectSameBinary("Multiply", model::Multiply, x87::Multiply, a, b, &differences);
  }
}

TEST_F(MODEL_SUITE(DifferentialTest), Divide) {
  int differences = 0;
  for (long i = 0; i < runs_ && differences < 10; ++i) {
    const auto [a, b] = source_.QuotientOperands();
    ExpectSameBinary("Divide", model::Divide, x87::Divide, a, b, &differences);
  }
}

TEST_F(MODEL_SUITE(DifferentialTest), SquareRoot) {
  int differences = 0;
  for (long i = 0; i < runs_ && differences < 10; ++i) ExpectSameSquareRoot(source_.Radicand(), &differences);
}

TEST_F(MODEL_SUITE(DifferentialTest), FromInteger) {
  int differences = 0;
  for (long i = 0; i < runs_ && differences < 10; ++i) ExpectSameFromInteger(source_.Integer(), &differences);
}

TEST_F(MODEL_SUITE(DifferentialTest), Less) {
  int differences = 0;
  for (long i = 0; i < runs_ && differences < 10; ++i) {
    const auto [a, b] = source_.ComparedOperands();
    ExpectSameLess(a, b, &differences);
  }
}

TEST_F(MODEL_SUITE(DifferentialTest), RoundToInteger) {
  int differences = 0;
  for (long i = 0; i < runs_ && differences < 10; ++i) ExpectSameRoundToInteger(source_.Rounded(), &differences);
}

// Every operation on every member, or every pair, of the edge operands, as
// TestFloat does: no operand class or pair of classes is left to chance.
// At most ten differences are shown for each operation.
using MODEL_SUITE(EdgeOperands) = MaskedX87;

TEST_F(MODEL_SUITE(EdgeOperands), ModelGivesWhatTheX87Gives) {
  const std::vector<ExtendedParts> edges = operands::Edges();
  int products = 0;
  int quotients = 0;
  int orders = 0;
  for (const ExtendedParts& a : edges) {
    for (const ExtendedParts& b : edges) {
      if (products < 10) ExpectSameBinary("Multiply", model::Multiply, x87::Multiply, a, b, &products);
      if (quotients < 10) ExpectSameBinary("Divide", model::Divide, x87::Divide, a, b, &quotients);
      if (orders < 10) ExpectSameLess(a, b, &orders);
    }
  }
  int roots = 0;
  int integers = 0;
  int magnitudes = 0;
  for (const ExtendedParts& a : edges) {
    if (roots < 10) ExpectSameSquareRoot(a, &roots);
    if (integers < 10) ExpectSameRoundToInteger(a, &integers);
    if (magnitudes < 10) ExpectSameMagnitude(a, &magnitudes);
  }
  int conversions = 0;
  for (const Int128 n : operands::EdgeIntegers()) {
    if (conversions < 10) ExpectSameFromInteger(n, &conversions);
  }
}

}  // namespace
