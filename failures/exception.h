// The failure classes. A failure carries a message and knows its class name
// as text; creating one does not raise it. The message lives inside the
// object, so that a failure needs no memory beyond its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "failures/format.h"
#include "platform/platform.h"

namespace failures {

class Exception {
 public:
  // Making a failure cannot fail: the message is copied or formatted into
  // the object, cut at its room.
  explicit Exception(std::string_view message) noexcept;
  Exception(std::string_view format, std::initializer_list<FormatArg> args) noexcept;
  Exception(const Exception&) = delete;
  Exception& operator=(const Exception&) = delete;
  virtual ~Exception() = default;

  virtual std::string_view ClassName() const { return "Exception"; }
  std::string_view Message() const { return {message_, length_}; }

  // Destroys a failure made with new. A heap failure whose release is not
  // allowed stays.
  virtual void Release() { delete this; }

 private:
  char message_[512];
  std::size_t length_;
};

// The failures of the memory manager are the two made in advance, in
// static storage (run_error.h): releasing one ends its life in place.
class EHeapException : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const override { return "EHeapException"; }
  void Release() override {
    if (ReleaseAllowed) this->~EHeapException();
  }

  bool ReleaseAllowed = false;
};

class EInOutError : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const override { return "EInOutError"; }

  std::int32_t IoCode = 0;  // the I/O status that caused it
};

class EExternal : public Exception {
 public:
  using Exception::Exception;
  std::string_view ClassName() const override { return "EExternal"; }

  const platform::FaultRecord* PlatformRecord = nullptr;  // the fault it stands for
};

// The classes that add nothing but their name.
#define VEKTOR_FAILURE_CLASS(Name, Base)                          \
  class Name : public Base {                                      \
   public:                                                        \
    using Base::Base;                                             \
    std::string_view ClassName() const override { return #Name; } \
  }

VEKTOR_FAILURE_CLASS(EOutOfMemory, EHeapException);
VEKTOR_FAILURE_CLASS(EInvalidPointer, EHeapException);
VEKTOR_FAILURE_CLASS(EExternalException, EExternal);
VEKTOR_FAILURE_CLASS(EIntError, EExternal);
VEKTOR_FAILURE_CLASS(EDivByZero, EIntError);
VEKTOR_FAILURE_CLASS(ERangeError, EIntError);
VEKTOR_FAILURE_CLASS(EIntOverflow, EIntError);
VEKTOR_FAILURE_CLASS(EMathError, EExternal);
VEKTOR_FAILURE_CLASS(EInvalidOp, EMathError);
VEKTOR_FAILURE_CLASS(EZeroDivide, EMathError);
VEKTOR_FAILURE_CLASS(EOverflow, EMathError);
VEKTOR_FAILURE_CLASS(EUnderflow, EMathError);
VEKTOR_FAILURE_CLASS(EAccessViolation, EExternal);
VEKTOR_FAILURE_CLASS(EPrivilege, EExternal);
VEKTOR_FAILURE_CLASS(EStackOverflow, EExternal);
VEKTOR_FAILURE_CLASS(EControlC, EExternal);

#undef VEKTOR_FAILURE_CLASS

// A raised failure, handed to the top of the run with the code address it
// is attributed to.
struct RaisedFailure {
  Exception* failure;
  const void* address;
};

}  // namespace failures
