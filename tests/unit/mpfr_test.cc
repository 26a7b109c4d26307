// The software model against MPFR set to the 80-bit format: precision 64,
// the format's exponent range, and subnormal results rounded once at their
// own precision. This needs no x87, so it holds on every target. MPFR has
// no NaN payloads; the NaN operands are left to the comparison with the
// x87.
#include <gtest/gtest.h>
#include <mpfr.h>

#include <string>

#include "extended/model.h"
#include "tests/unit/extended_operands.h"
#include "tests/unit/parts_text.h"

namespace {

using extended::ExtendedParts;
using extended::Int128;
using extended::kIntegerBit;
using extended::model::Fault;
namespace model = extended::model;

// An MPFR number of 64 bits of precision.
class Number {
 public:
  Number() { mpfr_init2(value_, 64); }
  ~Number() { mpfr_clear(value_); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

bool Representable(const ExtendedParts& x) {
  const extended::ExtendedClass kind = extended::ClassOf(x);
  return kind != extended::ExtendedClass::NaN;
}

// x = significand × 2^(exponent − 16446), the field 0 read as 1.
void Set(mpfr_ptr to, const ExtendedParts& x) {
  if (x.exponent == extended::kExponentAllOnes) {
    mpfr_set_inf(to, x.negative ? -1 : 1);
    return;
  }
  if (x.significand == 0) {
    mpfr_set_zero(to, x.negative ? -1 : 1);
    return;
  }
  const long power = static_cast<long>(x.exponent == 0 ? 1 : x.exponent) - 16446;
  mpfr_set_ui_2exp(to, x.significand, power, MPFR_RNDN);  // exact: 64 bits
  if (x.negative) mpfr_neg(to, to, MPFR_RNDN);
}

// The fields of an MPFR number of the format's range, subnormal or not.
ExtendedParts Get(mpfr_srcptr from) {
  ExtendedParts x{mpfr_signbit(from) != 0, 0, 0};
  if (mpfr_inf_p(from)) return {x.negative, extended::kExponentAllOnes, kIntegerBit};
  if (mpfr_zero_p(from)) return x;
  mpz_t integer;
  mpz_init(integer);
  long power = mpfr_get_z_2exp(integer, from);  // from = integer × 2^power
  mpz_abs(integer, integer);
  std::uint64_t significand = mpz_get_ui(integer);
  mpz_clear(integer);
  while ((significand & kIntegerBit) == 0) {
    significand <<= 1;
    --power;
  }
  const long field = power + 16446;
  if (field >= 1) return {x.negative, static_cast<std::uint16_t>(field), significand};
  return {x.negative, 0, significand >> (1 - field)};  // a subnormal: exact after the rounding
}

std::string Text(const ExtendedParts& x) { return extended::Describe(x); }

// The fault of the x87 for what MPFR's flags say of the last operation.
Fault FaultOfFlags() {
  if (mpfr_nanflag_p()) return Fault::InvalidOperation;
  if (mpfr_divby0_p()) return Fault::DivideByZero;
  if (mpfr_overflow_p()) return Fault::Overflow;
  return Fault::None;
}

// The correctly rounded result of an MPFR operation, in the format, with
// the fault the x87 raises for it; the invalid ones give the x87's NaN.
template <class Operation>
model::Outcome Expected(Operation operation) {
  Number result;
  mpfr_clear_flags();
  int ternary = operation(result.get());
  ternary = mpfr_check_range(result.get(), ternary, MPFR_RNDN);
  mpfr_subnormalize(result.get(), ternary, MPFR_RNDN);
  const Fault fault = FaultOfFlags();
  if (fault == Fault::InvalidOperation) return {0xC000000000000000, 0xFFFF, fault};
  const ExtendedParts parts = Get(result.get());
  const model::Real value = model::FromParts(parts);
  return {value.significand, value.sign_exponent, fault};
}

void ExpectSame(const std::string& what, const model::Outcome& expected, const model::Outcome& actual,
                int* differences) {
  if (expected.significand == actual.significand && expected.sign_exponent == actual.sign_exponent &&
      expected.fault == actual.fault) {
    return;
  }
  ++*differences;
  ADD_FAILURE() << what << ": MPFR gives " << Text(model::PartsOf(expected.value())) << " fault "
                << static_cast<int>(expected.fault) << ", the model " << Text(model::PartsOf(actual.value()))
                << " fault " << static_cast<int>(actual.fault);
}

class MpfrTest : public testing::Test {
 protected:
  // The largest finite value is 0.11...1 × 2^16384 in MPFR's terms, the
  // smallest subnormal 0.1 × 2^-16444.
  void SetUp() override {
    saved_emin_ = mpfr_get_emin();
    saved_emax_ = mpfr_get_emax();
    mpfr_set_emin(-16444);
    mpfr_set_emax(16384);
  }
  void TearDown() override {
    mpfr_set_emin(saved_emin_);
    mpfr_set_emax(saved_emax_);
  }

  const long runs_ = operands::RunsPerOperation(100000);
  operands::Source source_{operands::Seed(20240613)};

 private:
  mpfr_exp_t saved_emin_ = 0;
  mpfr_exp_t saved_emax_ = 0;
};

using Binary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

template <class Pairs>
void CompareBinary(const char* name, Binary on_mpfr, model::Outcome (*on_model)(model::Real, model::Real), Pairs pairs,
                   long runs) {
  int differences = 0;
  for (long i = 0; i < runs && differences < 10; ++i) {
    const auto [a, b] = pairs();
    if (!Representable(a) || !Representable(b)) continue;
    Number x;
    Number y;
    Set(x.get(), a);
    Set(y.get(), b);
    const model::Outcome expected =
        Expected([&](mpfr_ptr result) { return on_mpfr(result, x.get(), y.get(), MPFR_RNDN); });
    ExpectSame(std::string(name) + "(" + Text(a) + ", " + Text(b) + ")", expected,
               on_model(model::FromParts(a), model::FromParts(b)), &differences);
  }
}

TEST_F(MpfrTest, Multiply) {
  CompareBinary(
      "Multiply", mpfr_mul, model::Multiply, [&] { return source_.ProductOperands(); }, runs_);
}

TEST_F(MpfrTest, Divide) {
  CompareBinary(
      "Divide", mpfr_div, model::Divide, [&] { return source_.QuotientOperands(); }, runs_);
}

TEST_F(MpfrTest, SquareRoot) {
  int differences = 0;
  for (long i = 0; i < runs_ && differences < 10; ++i) {
    const ExtendedParts a = source_.Radicand();
    if (!Representable(a)) continue;
    Number x;
    Set(x.get(), a);
    const model::Outcome expected = Expected([&](mpfr_ptr result) { return mpfr_sqrt(result, x.get(), MPFR_RNDN); });
    ExpectSame("SquareRoot(" + Text(a) + ")", expected, model::SquareRoot(model::FromParts(a)), &differences);
  }
}

TEST_F(MpfrTest, FromInteger) {
  int differences = 0;
  for (long i = 0; i < runs_ && differences < 10; ++i) {
    const Int128 n = source_.Integer();
    using extended::UInt128;
    const UInt128 magnitude = n < 0 ? UInt128{0} - static_cast<UInt128>(n) : static_cast<UInt128>(n);
    mpfr_t exact;  // 128 bits hold the integer exactly
    mpfr_init2(exact, 128);
    mpfr_set_ui(exact, static_cast<unsigned long>(magnitude >> 64), MPFR_RNDN);
    mpfr_mul_2ui(exact, exact, 64, MPFR_RNDN);
    mpfr_add_ui(exact, exact, static_cast<unsigned long>(magnitude), MPFR_RNDN);
    if (n < 0) mpfr_neg(exact, exact, MPFR_RNDN);
    const model::Outcome expected = Expected([&](mpfr_ptr result) { return mpfr_set(result, exact, MPFR_RNDN); });
    mpfr_clear(exact);
    const model::Real actual = model::FromInteger(n);
    ExpectSame("FromInteger(" + std::to_string(static_cast<long long>(n >> 64)) + ":" +
                   std::to_string(static_cast<unsigned long long>(n)) + ")",
               expected, {actual.significand, actual.sign_exponent, Fault::None}, &differences);
  }
}

}  // namespace
