// The operations of the software model's form, which deliver the faults
// that the model finds.
#include "extended/extended.h"
#include "platform/platform.h"

namespace extended {
namespace {

// Indexed by the value of model::Fault, so the entries must stay in the order of its enumerators.
// The 0 for None only fills its place: Checked calls Deliver for the other values alone.
constexpr std::uint32_t kFaultCodes[] = {
    0,
    platform::fault_code::FloatInvalidOperation,
    platform::fault_code::FloatDivideByZero,
    platform::fault_code::FloatOverflow,
};

// The caller's address comes from the operation itself, since it is the
// operation that the fault belongs to.
[[noreturn, gnu::cold]] void Deliver(model::Fault fault, const void* address) {
  platform::FaultRecord record;
  record.code = kFaultCodes[static_cast<int>(fault)];
  record.address = address;
  platform::DeliverFault(record);
}

// Deliver does not return, so a result that comes with a fault never reaches the caller.
template <class Result>
Result Checked(Result result, model::Fault fault, const void* address) {
  if (fault != model::Fault::None) [[unlikely]]
    Deliver(fault, address);
  return result;
}

Extended Checked(model::Outcome outcome, const void* address) {
  return Checked(outcome.value(), outcome.fault, address);
}

// Out of line, so that Multiply's common path carries none of this work. The address is passed in
// because a return address taken here would lie inside Multiply.
[[gnu::noinline]] Extended GeneralMultiply(Extended a, Extended b, const void* address) {
  return Checked(model::general::Multiply(a, b), address);
}
[[gnu::noinline]] Extended GeneralDivide(Extended a, Extended b, const void* address) {
  return Checked(model::general::Divide(a, b), address);
}
[[gnu::noinline]] Extended GeneralSquareRoot(Extended a, const void* address) {
  return Checked(model::general::SquareRoot(a), address);
}

}  // namespace

Extended Multiply(Extended a, Extended b) {
  if (const auto normal = model::detail::MultiplyNormal(a, b)) return normal->value();
  return GeneralMultiply(a, b, __builtin_return_address(0));
}

// For 1 / 0 the divisor's field is 0, so DivideNormal gives nothing, and the general part reports
// DivideByZero, delivered as kFaultCodes[2].
Extended Divide(Extended a, Extended b) {
  if (const auto normal = model::detail::DivideNormal(a, b)) return normal->value();
  return GeneralDivide(a, b, __builtin_return_address(0));
}

// A negative operand always takes the general path: −4 faults as an invalid operation, while −0
// comes back as −0.
Extended SquareRoot(Extended a) {
  if (const auto normal = model::detail::SquareRootNormal(a)) return normal->value();
  return GeneralSquareRoot(a, __builtin_return_address(0));
}

bool Less(Extended a, Extended b) {
  // model::Less chooses between its short and general parts itself. A quiet NaN gives false
  // without a fault.
  const model::Order order = model::Less(a, b);
  return Checked(order.less, order.fault, __builtin_return_address(0));
}

// A negative result is modulo 2^64: −2.5 ties to the even −2 and returns 2^64 − 2.
std::uint64_t RoundToInteger(Extended x) {
  const model::Integer integer = model::RoundToInteger(x);
  return Checked(integer.value, integer.fault, __builtin_return_address(0));
}

}  // namespace extended
