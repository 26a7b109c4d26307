#include "tests/e2e/text_check.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>
#include <vector>

namespace e2e {
namespace {

// How many lines are shown before the first that differs, and from it on.
constexpr std::size_t kContextBefore = 3;
constexpr std::size_t kShownFrom = 3;

// The UTF-8 form of each Windows-1251 byte above ASCII; empty where the
// code page has no character.
const std::array<std::string, 256>& Windows1251Characters() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int byte = 0x80; byte < 256; ++byte) {
      t[static_cast<std::size_t>(byte)] = FromWindows1251(static_cast<unsigned char>(byte));
    }
    return t;
  }();
  return table;
}

// The length of the UTF-8 sequence at the start of `bytes`, or 0 where
// none begins there.
std::size_t Utf8Length(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) length = 2;
  if (lead >= 0xE0 && lead <= 0xEF) length = 3;
  if (lead >= 0xF0 && lead <= 0xF4) length = 4;
  if (length == 0 || bytes.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

bool IsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
    } else if (const std::size_t length = Utf8Length(bytes.substr(i))) {
      i += length;
    } else {
      return false;
    }
  }
  return true;
}

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    char text[4];
    std::snprintf(text, sizeof text, "%s%02X", hex.empty() ? "" : " ", static_cast<unsigned char>(c));
    hex += text;
  }
  return hex;
}

// What ends a line: CR LF, LF alone, or nothing, at the end of the bytes.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kLf = "\n";

// One line as its characters, each the bytes of one character, and its end.
struct Line {
  std::vector<std::string_view> characters;
  std::string_view end;

  bool operator==(const Line& other) const { return characters == other.characters && end == other.end; }
};

std::vector<std::string_view> Characters(std::string_view bytes, Encoding encoding) {
  std::vector<std::string_view> characters;
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t length = encoding == Encoding::Utf8 ? Utf8Length(bytes.substr(i)) : 0;
    if (length == 0) length = 1;
    characters.push_back(bytes.substr(i, length));
    i += length;
  }
  return characters;
}

std::vector<Line> Lines(std::string_view bytes, Encoding encoding) {
  std::vector<Line> lines;
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    std::string_view content = bytes.substr(0, lf);
    std::string_view end;
    if (lf != std::string_view::npos) {
      end = content.ends_with('\r') ? kCrLf : kLf;
      if (end == kCrLf) content.remove_suffix(1);
    }
    lines.push_back({Characters(content, encoding), end});
    bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
  }
  return lines;
}

// A character as it is shown: as itself where it shows, else as an escape.
std::string Shown(std::string_view character, Encoding encoding) {
  const auto byte = static_cast<unsigned char>(character[0]);
  if (character.size() > 1) return std::string(character);
  if (byte == '\\') return "\\\\";
  if (byte == '\t') return "\\t";
  if (byte == '\r') return "\\r";
  if (byte >= 0x20 && byte < 0x7F) return std::string(character);
  if (byte >= 0x80 && encoding == Encoding::Windows1251 && !Windows1251Characters()[byte].empty()) {
    return Windows1251Characters()[byte];
  }
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  return escape;
}

std::string Shown(const Line& line, Encoding encoding) {
  std::string text;
  for (const std::string_view character : line.characters) text += Shown(character, encoding);
  // Only a line end other than CR LF is shown.
  if (line.end == kLf) text += "\\n";
  return text;
}

// Character `index` of a line, its end being the last.
std::string Describe(const Line& line, std::size_t index, Encoding encoding) {
  if (index < line.characters.size()) {
    const std::string_view c = line.characters[index];
    return "\"" + Shown(c, encoding) + "\" (" + Hex(c) + ")";
  }
  if (line.end == kCrLf) return "the line end CR LF";
  if (line.end == kLf) return "LF alone";
  return "the end of the output";
}

std::size_t CommonPrefix(const Line& a, const Line& b) {
  std::size_t n = 0;
  while (n < a.characters.size() && n < b.characters.size() && a.characters[n] == b.characters[n]) ++n;
  return n;
}

// Where the expected lines stand against the actual ones: from actual line
// `start` on, the first `matching` of them are alike.
struct Alignment {
  std::size_t start = 0;
  std::size_t matching = 0;
};

std::size_t Matching(const std::vector<Line>& expected, const std::vector<Line>& actual, std::size_t start) {
  std::size_t n = 0;
  while (n < expected.size() && start + n < actual.size() && expected[n] == actual[start + n]) ++n;
  return n;
}

// The place where the most expected lines stand in a row, and then the
// longest start of the next line: where an excerpt was most likely meant.
Alignment BestAlignment(const std::vector<Line>& expected, const std::vector<Line>& actual) {
  Alignment best;
  std::size_t best_prefix = 0;
  for (std::size_t start = 0; start < std::max<std::size_t>(actual.size(), 1); ++start) {
    const std::size_t matching = Matching(expected, actual, start);
    const bool both = matching < expected.size() && start + matching < actual.size();
    const std::size_t prefix = both ? CommonPrefix(expected[matching], actual[start + matching]) : 0;
    if (matching > best.matching || (matching == best.matching && prefix > best_prefix)) {
      best = {start, matching};
      best_prefix = prefix;
    }
  }
  return best;
}

class Report {
 public:
  explicit Report(Encoding encoding) : encoding_(encoding) {}

  void Add(const char* mark, std::size_t number, const Line& line) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "  %s %5zu  ", mark, number);
    text_ << prefix << Shown(line, encoding_) << "\n";
  }
  void Add(const std::string& words) { text_ << words << "\n"; }
  // Without the last line end, which gtest adds.
  std::string Text() const {
    std::string text = text_.str();
    if (!text.empty()) text.pop_back();
    return text;
  }

 private:
  Encoding encoding_;
  std::ostringstream text_;
};

// The lines around the first difference: expected line `first` stands
// against actual line `start + first`, and actual line numbers are shown.
// The actual lines after an excerpt are context.
void ShowDifference(Report& report, const std::vector<Line>& expected, const std::vector<Line>& actual,
                    std::size_t start, std::size_t first, bool excerpt) {
  const std::size_t at = start + first;
  for (std::size_t i = at - std::min(at, kContextBefore); i < at; ++i) report.Add(" ", i + 1, actual[i]);
  // Where only this line differs, the lines after it are shown once.
  bool alone = true;
  for (std::size_t i = 1; alone && i < kShownFrom; ++i) {
    const bool has_expected = first + i < expected.size();
    const bool has_actual = at + i < actual.size();
    if (!has_expected && (excerpt || !has_actual)) break;
    alone = has_expected && has_actual && expected[first + i] == actual[at + i];
  }
  const std::size_t shown = alone ? 1 : kShownFrom;
  for (std::size_t i = first; i < std::min(expected.size(), first + shown); ++i) {
    report.Add("-", start + i + 1, expected[i]);
  }
  for (std::size_t i = at; i < std::min(actual.size(), at + shown); ++i) report.Add("+", i + 1, actual[i]);
  if (!alone) return;
  for (std::size_t i = at + 1; i < std::min(actual.size(), at + kShownFrom); ++i) report.Add(" ", i + 1, actual[i]);
}

std::string LineCount(std::size_t count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

// How the expected and the actual lines differ beyond the first difference.
std::string Extent(const std::vector<Line>& expected, const std::vector<Line>& actual) {
  if (expected.size() != actual.size()) {
    return "expected " + LineCount(expected.size()) + ", got " + std::to_string(actual.size());
  }
  std::size_t differing = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) differing += expected[i] == actual[i] ? 0 : 1;
  return std::to_string(differing) + " of " + LineCount(expected.size()) + (differing == 1 ? " differs" : " differ");
}

}  // namespace

testing::AssertionResult TextCheck::operator()(const char*, const char*, const std::string& expected,
                                               const std::string& actual) const {
  if (excerpt_ ? actual.starts_with(expected) || actual.find("\n" + expected) != std::string::npos
               : actual == expected) {
    return testing::AssertionSuccess();
  }
  const std::vector<Line> want = Lines(expected, encoding_);
  const std::vector<Line> got = Lines(actual, encoding_);
  const Alignment where = excerpt_ ? BestAlignment(want, got) : Alignment{0, Matching(want, got, 0)};
  const std::size_t line = where.start + where.matching;
  const Line none;
  const Line& wanted_line = where.matching < want.size() ? want[where.matching] : none;
  const Line& got_line = line < got.size() ? got[line] : none;
  const std::size_t character = CommonPrefix(wanted_line, got_line);
  const std::string difference = "character " + std::to_string(character + 1) + ": expected " +
                                 Describe(wanted_line, character, encoding_) + ", got " +
                                 Describe(got_line, character, encoding_);
  Report report(encoding_);
  if (!excerpt_) {
    report.Add(channel_ + " differs at line " + std::to_string(line + 1) + ", " + difference);
  } else if (where.matching == 0) {
    report.Add(channel_ + " does not hold the " + LineCount(want.size()) +
               " expected: the nearest to the first, line " + std::to_string(line + 1) + ", differs at " + difference);
  } else {
    report.Add(channel_ + " does not hold the " + LineCount(want.size()) + " expected: the nearest, from line " +
               std::to_string(where.start + 1) + " on, differ at line " + std::to_string(line + 1) + ", " + difference);
  }
  ShowDifference(report, want, got, where.start, where.matching, excerpt_);
  report.Add("  " + (excerpt_ ? std::string() : Extent(want, got) + " ") + "(- expected, + got)");
  return testing::AssertionFailure() << report.Text();
}

std::string LastLines(std::string_view bytes, int count) {
  const Encoding encoding = IsUtf8(bytes) ? Encoding::Utf8 : Encoding::Windows1251;
  const std::vector<Line> lines = Lines(bytes, encoding);
  Report report(encoding);
  const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(count));
  for (std::size_t i = lines.size() - shown; i < lines.size(); ++i) report.Add(" ", i + 1, lines[i]);
  return report.Text();
}

}  // namespace e2e
