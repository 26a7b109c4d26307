// A deliberately plain model of how the program reads its components, made
// for the fuzzer and sharing nothing with the reader it checks: the whole
// input is one string, and each rule is applied to it directly.
#pragma once

#include <cstdint>
#include <string_view>

namespace fuzz {

struct ModelRead {
  std::int32_t value;   // meaningful only when status is 0
  std::int32_t status;  // 0, or 106 for a token that is not an integer
};

class TokenModel {
 public:
  explicit TokenModel(std::string_view input) : input_(input) {}

  // One component line: a number, then the rest of its line.
  ModelRead ReadLine() {
    const ModelRead read = ReadNumber();
    SkipLine();
    return read;
  }

  // Everything up to and including the next LF.
  void SkipLine() {
    while (!AtEnd()) {
      if (input_[position_++] == '\n') return;
    }
  }

 private:
  // Byte 26 ends the input where it stands, like the end of the data.
  bool AtEnd() const { return position_ >= input_.size() || input_[position_] == 26; }
  static bool IsBlank(unsigned char c) { return c <= 32; }

  ModelRead ReadNumber() {
    while (!AtEnd() && IsBlank(static_cast<unsigned char>(input_[position_]))) ++position_;
    if (AtEnd()) return {0, 0};
    const std::size_t start = position_;
    while (!AtEnd() && !IsBlank(static_cast<unsigned char>(input_[position_])) && position_ - start < 32) ++position_;
    const bool longer = !AtEnd() && !IsBlank(static_cast<unsigned char>(input_[position_]));
    if (longer) return {0, 106};
    return Parse(input_.substr(start, position_ - start));
  }

  static int DigitValue(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    return value < base ? value : -1;
  }

  // Decimal must fit in 32 signed bits; hexadecimal may have at most eight
  // digits after its leading zeros and stands for its bit pattern.
  static ModelRead Parse(std::string_view token) {
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
      negative = token[0] == '-';
      token.remove_prefix(1);
    }
    int base = 10;
    if (token.starts_with("$") || token.starts_with("x") || token.starts_with("X")) {
      base = 16;
      token.remove_prefix(1);
    } else if (token.starts_with("0x") || token.starts_with("0X")) {
      base = 16;
      token.remove_prefix(2);
    }
    if (token.empty()) return {0, 106};
    for (const char c : token) {
      if (DigitValue(c, base) < 0) return {0, 106};
    }
    while (token.size() > 1 && token[0] == '0') token.remove_prefix(1);
    if (token.size() > (base == 16 ? 8u : 10u)) return {0, 106};
    std::int64_t magnitude = 0;
    for (const char c : token) magnitude = magnitude * base + DigitValue(c, base);
    if (base == 16) {
      const std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
      return {static_cast<std::int32_t>(negative ? ~bits + 1 : bits), 0};
    }
    if (magnitude > (negative ? 2147483648LL : 2147483647LL)) return {0, 106};
    return {static_cast<std::int32_t>(negative ? -magnitude : magnitude), 0};
  }

  std::string_view input_;
  std::size_t position_ = 0;
};

}  // namespace fuzz
