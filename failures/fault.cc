/*
 * Turns a platform fault record into a failure object built in one static buffer. MakeFaultFailure
 * tries the table of fixed messages first, then the access violation, whose text depends on the
 * record, and last a general failure that prints the code. Each path builds over the object of the
 * call before, so an earlier pointer must no longer be used.
 */
#include "failures/fault.h"

#include <new>

namespace failures {
namespace {

alignas(EExternal) constinit unsigned char failure_storage[sizeof(EExternal)];

template <class Failure>
EExternal* Make(std::string_view message) {
  // The buffer has just the size of EExternal: a class that added a data member would overrun it,
  // and stops the build here instead.
  static_assert(sizeof(Failure) == sizeof(EExternal));
  return new (failure_storage) Failure(message);
}

struct FaultRow {
  std::uint32_t code;
  EExternal* (*make)(std::string_view message);
  std::string_view message;
};

namespace code = platform::fault_code;

constexpr FaultRow kFaults[] = {
    {code::IntegerDivideByZero, Make<EDivByZero>, "Division by zero"},
    {code::ArrayBoundsExceeded, Make<ERangeError>, "Range check error"},
    {code::IntegerOverflow, Make<EIntOverflow>, "Integer overflow"},
    {code::FloatInvalidOperation, Make<EInvalidOp>, "Invalid floating point operation"},
    {code::FloatStackCheck, Make<EInvalidOp>, "Invalid floating point operation"},
    {code::FloatInexactResult, Make<EInvalidOp>, "Invalid floating point operation"},
    {code::FloatDivideByZero, Make<EZeroDivide>, "Floating point division by zero"},
    {code::FloatOverflow, Make<EOverflow>, "Floating point overflow"},
    {code::FloatUnderflow, Make<EUnderflow>, "Floating point underflow"},
    {code::FloatDenormalOperand, Make<EUnderflow>, "Floating point underflow"},
    {code::PrivilegedInstruction, Make<EPrivilege>, "Privileged instruction"},
    {code::ControlCExit, Make<EControlC>, "Control-C hit"},
    {code::StackOverflow, Make<EStackOverflow>, "Stack overflow"},
};

EExternal* MakeAccessViolation(const platform::FaultRecord& record) {
  const auto fault_address = reinterpret_cast<std::uintptr_t>(record.address);
  const std::string_view access = record.parameters[0] == 0 ? "Read" : "Write";
  const std::uintptr_t data_address = record.parameters[1];
  platform::ModuleInfo module;
  if (platform::FindModule(record.address, &module)) {
    // The arguments must stand in the order of the conversions. A fault address of 0x401000 prints
    // as 00401000.
    return new (failure_storage) EAccessViolation("Access violation at address %p in module '%s'. %s of address %p",
                                                  {fault_address, module.name, access, data_address});
  }
  return new (failure_storage)
      EAccessViolation("Access violation at address %p. %s of address %p", {fault_address, access, data_address});
}

}  // namespace

EExternal* MakeFaultFailure(const platform::FaultRecord& record) {
  EExternal* failure = nullptr;
  for (const FaultRow& row : kFaults) {
    // The loop runs on after a match, so if a code were listed twice, the later row would win.
    if (row.code == record.code) failure = row.make(row.message);
  }
  if (failure == nullptr && record.code == code::AccessViolation) failure = MakeAccessViolation(record);
  if (failure == nullptr) failure = new (failure_storage) EExternalException("External exception %x", {record.code});
  // The failure keeps a pointer to the caller's record, not a copy, so the record must outlive
  // each use of PlatformRecord.
  failure->PlatformRecord = &record;
  return failure;
}

}  // namespace failures
