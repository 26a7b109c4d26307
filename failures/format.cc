/*
 * Expands a format into a caller's buffer through a Sink that drops whatever no longer fits.
 * FormatText walks the format, copies plain bytes and hands each conversion, with the next
 * argument, to PutArg.
 */
#include "failures/format.h"

#include "console/integer_text.h"

namespace failures {
namespace {

class Sink {
 public:
  Sink(char* out, std::size_t capacity) : out_(out), capacity_(capacity) {}

  void Put(char c) {
    if (length_ < capacity_) out_[length_++] = c;
  }
  void Put(std::string_view text) {
    for (const char c : text) Put(c);
  }
  void PutHex(std::uint64_t value, int min_digits) {
    char digits[16];
    int n = 0;
    // Digits come out lowest first, so they are held and written backwards; 16 hold any 64-bit
    // value. Testing at the end gives zero its one digit. With min_digits 8, 0x1A2B becomes
    // 00001A2B.
    do {
      digits[n++] = "0123456789ABCDEF"[value % 16];
      value /= 16;
    } while (value != 0);
    for (; min_digits > n; --min_digits) Put('0');
    while (n > 0) Put(digits[--n]);
  }
  std::size_t length() const { return length_; }

 private:
  char* out_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};

void PutArg(Sink& sink, char conversion, const FormatArg& arg) {
  switch (conversion) {
    case 's': sink.Put(arg.text); break;
    case 'd': sink.Put(console::IntegerToText(arg.signed_value).view()); break;
    case 'x': sink.PutHex(arg.unsigned_value, 1); break;
    case 'p': sink.PutHex(arg.unsigned_value, 8); break;
  }
}

}  // namespace

std::size_t FormatText(char* out, std::size_t capacity, std::string_view format,
                       std::initializer_list<FormatArg> args) {
  Sink sink(out, capacity);
  const FormatArg* arg = args.begin();
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A percent sign that ends the format has no conversion after it and is copied as it stands.
    if (format[i] != '%' || i + 1 == format.size()) {
      sink.Put(format[i]);
      continue;
    }
    const char conversion = format[++i];
    if (conversion == '%') {
      sink.Put('%');
    } else if (arg != args.end()) {
      // An unknown conversion writes nothing but still uses up its argument; once the arguments
      // run out, conversions write nothing.
      PutArg(sink, conversion, *arg++);
    }
  }
  return sink.length();
}

}  // namespace failures
