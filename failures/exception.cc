/*
 * Stores a failure's text in the object without a terminating zero, so length_ alone marks its
 * end: a 600-byte message keeps its first 512.
 */
#include "failures/exception.h"

#include <cstring>

namespace failures {

Exception::Exception(std::string_view message) noexcept {
  length_ = message.size() < sizeof message_ ? message.size() : sizeof message_;
  std::memcpy(message_, message.data(), length_);
}

Exception::Exception(std::string_view format, std::initializer_list<FormatArg> args) noexcept
    : length_(FormatText(message_, sizeof message_, format, args)) {}

}  // namespace failures
