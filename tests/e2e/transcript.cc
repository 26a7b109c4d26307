/*
 * Builds the output expected of a run as a list of UTF-8 statements and turns it into bytes on
 * demand. The Add functions append to one Transcript, so they must be called in the order of the
 * dialogue; those that prompt also record how many statements precede each wait. Encoding and line
 * ends are applied only when bytes or sizes are asked for, so one transcript serves both
 * encodings.
 */
#include "tests/e2e/transcript.h"

#include <iconv.h>

#include <stdexcept>

namespace e2e {

std::string ToConsoleBytes(std::string_view utf8, Encoding encoding) {
  std::string crlf;
  for (const char c : utf8) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // UTF-8 text is returned as it came, without a check that it is valid.
  if (encoding == Encoding::Utf8) return crlf;
  iconv_t cd = iconv_open("CP1251", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  // Each character takes one byte in Windows-1251 and at least one in UTF-8, so the input's size
  // is enough. "Х\r\n" is 4 bytes in and 3 out, and the resize below drops the spare one.
  std::string out(crlf.size(), '\0');
  char* in_p = crlf.data();
  std::size_t in_left = crlf.size();
  char* out_p = out.data();
  std::size_t out_left = out.size();
  const std::size_t rc = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv_close(cd);
  // A character that Windows-1251 lacks makes the conversion throw rather than give a shortened
  // text. The descriptor is already closed by then.
  if (rc == static_cast<std::size_t>(-1) || in_left != 0) throw std::runtime_error("iconv");
  out.resize(out.size() - out_left);
  return out;
}

std::string FromWindows1251(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* in_p = in;
  std::size_t in_left = 1;
  char* out_p = out;
  std::size_t out_left = sizeof out;
  const std::size_t rc = iconv(cd, &in_p, &in_left, &out_p, &out_left);
  iconv_close(cd);
  // Here a failed conversion is an answer, a byte without a character, while a converter that
  // cannot be opened still throws.
  if (rc == static_cast<std::size_t>(-1)) return "";
  return std::string(out, sizeof out - out_left);
}

std::string Transcript::Bytes(Encoding encoding) const {
  std::string all;
  for (const std::string& s : statements) all += ToConsoleBytes(s, encoding);
  return all;
}

std::string Transcript::ShownAtRead(std::size_t read, Encoding encoding) const {
  std::string shown;
  // A read number out of range throws from at(). After AddEntry with two prompts reads is {3, 4},
  // so read 0 shows both titles and the first prompt.
  for (std::size_t i = 0; i < reads.at(read); ++i) shown += ToConsoleBytes(statements[i], encoding);
  return shown;
}

std::vector<std::size_t> Transcript::StatementSizes(Encoding encoding) const {
  std::vector<std::size_t> sizes;
  for (const std::string& s : statements) sizes.push_back(ToConsoleBytes(s, encoding).size());
  return sizes;
}

std::vector<std::size_t> Transcript::BlockSizes() const {
  std::size_t total = Bytes().size();
  // 300 bytes give 128, 128 and 44; 256 give just two blocks, and no output gives none.
  std::vector<std::size_t> sizes(total / 128, 128);
  if (total % 128 != 0) sizes.push_back(total % 128);
  return sizes;
}

namespace {

std::string Title(Which v) { return v == Which::X ? "Вектор Х\n" : "Вектор Y\n"; }

// The text after a component's number, in its prompt and its listing line.
constexpr const char* kComponent = " - я компонента: ";
constexpr const char* kResultLabel = "Результат Вычисления: ";

}  // namespace

void AddEntry(Transcript& t, Which v, int prompts) {
  t.statements.push_back(Title(v));
  t.statements.push_back("Введите координаты вектора.\n");
  for (int i = 1; i <= prompts; ++i) {
    t.statements.push_back(std::to_string(i) + kComponent);
    // Recorded after the prompt is added, so the count includes it. Counts run over the whole
    // transcript: a second whole entry starts after 9 statements, and its first read is at 12.
    t.reads.push_back(t.statements.size());
  }
}

void AddWholeEntry(Transcript& t, Which v) {
  AddEntry(t, v, 6);
  t.statements.push_back("Ввод закончен.\n");
}

void AddListing(Transcript& t, Which v, const std::vector<std::string>& components) {
  t.statements.push_back(Title(v));
  t.statements.push_back("Текущие координаты вектора:\n");
  for (std::size_t i = 0; i < components.size(); ++i) {
    t.statements.push_back(std::to_string(i + 1) + kComponent + components[i] + "\n");
  }
  // A listing of fewer components stops after its last line.
  if (components.size() == 6) t.statements.push_back("Вывод закончен.\n");
}

std::string ResultLine(std::string_view result) { return kResultLabel + std::string(result) + "\n"; }

Transcript WholeDialogue(const std::array<std::string, 6>& x, const std::array<std::string, 6>& y,
                         std::string_view result, const std::array<std::string, 9>& reports) {
  Transcript t;
  AddWholeEntry(t, Which::X);
  AddWholeEntry(t, Which::Y);
  AddListing(t, Which::X, {x.begin(), x.end()});
  AddListing(t, Which::Y, {y.begin(), y.end()});
  t.statements.push_back(kResultLabel);
  t.statements.push_back(std::string(result) + "\n");
  static const char* const kLabels[9] = {
      "номер максимальной компоненты X = ", "номер минимальной компоненты X = ",  "максимальная компонента X = ",
      "минимальной компонента X = ",        "номер максимальной компоненты Y = ", "номер минимальной компоненты Y = ",
      "максимальная компонента Y = ",       "минимальной компонента Y = ",        "Скалярное произведение X и Y = ",
  };
  // Label and value are separate statements, which changes StatementSizes but not Bytes.
  for (int i = 0; i < 9; ++i) {
    t.statements.push_back(kLabels[i]);
    t.statements.push_back(reports[i] + "\n");
  }
  // The thirteenth read, after the twelve prompts; all statements precede it, so ShownAtRead(12)
  // equals Bytes().
  t.reads.push_back(t.statements.size());
  return t;
}

std::string InputLines(const std::array<std::string, 6>& x, const std::array<std::string, 6>& y) {
  std::string input;
  for (const std::string& c : x) input += c + "\n";
  for (const std::string& c : y) input += c + "\n";
  // The extra empty line answers the final wait.
  return input + "\n";
}

}  // namespace e2e
