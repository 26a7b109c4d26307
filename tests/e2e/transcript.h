// Expected output of the program, written as UTF-8 with "\n" for each line
// end and converted to Windows-1251 with CR LF line ends by iconv at test
// time, independently of the program's own texts. Each of the dialogue's
// texts is written once, in transcript.cc, for every test.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The bytes that the program writes, and those that a terminal showing
// UTF-8 receives.
enum class Encoding { Windows1251, Utf8 };

// UTF-8 text with "\n" line ends to bytes in `encoding` with CR LF line ends.
std::string ToConsoleBytes(std::string_view utf8, Encoding encoding = Encoding::Windows1251);

// The UTF-8 form of one Windows-1251 byte, by the system's converter;
// empty where the code page has no character.
std::string FromWindows1251(unsigned char byte);

// The output of a run, statement by statement: each element is what one
// statement writes.
struct Transcript {
  std::vector<std::string> statements;  // UTF-8, "\n" for a line end
  // The read-line statements: for each, in order, the number of statements
  // written before it, after which the program waits for a line.
  std::vector<std::size_t> reads;

  std::string Bytes(Encoding encoding = Encoding::Windows1251) const;
  // What a terminal shows while the program waits for its line number
  // `read`, counted from 0: every statement written before that read.
  std::string ShownAtRead(std::size_t read, Encoding encoding = Encoding::Windows1251) const;
  // The byte count of each statement, as a terminal receives them.
  std::vector<std::size_t> StatementSizes(Encoding encoding = Encoding::Windows1251) const;
  // The byte counts of the writes to a file or pipe: blocks of 128, then the
  // rest at the end.
  std::vector<std::size_t> BlockSizes() const;
};

// Which of the two vectors a part of the dialogue is about. Their titles
// differ in their last letter: that of X is the Cyrillic Ha, that of Y the
// Latin Y.
enum class Which : std::uint8_t { X, Y };

// The statements of one vector's entry up to a failed read: its title, the
// entry title and the prompts for components 1 to `prompts`, each of which
// waits for a line.
void AddEntry(Transcript& t, Which v, int prompts);
// The same for all six components, with the closing line.
void AddWholeEntry(Transcript& t, Which v);

// The statements of one vector's listing: its title, the listing title and
// the lines of the components given, from component 1 on, and the closing
// line once all six are given.
void AddListing(Transcript& t, Which v, const std::vector<std::string>& components);

// What follows the result label where the coefficient is undefined.
inline constexpr const char* kDivisionByZero = "Ошибка! Деление на 0!";

// The result line: the label, then `result`, the coefficient or
// kDivisionByZero.
std::string ResultLine(std::string_view result);

// A whole dialogue with all twelve components entered, ending with the
// final wait for a line. `result` is what follows the result label;
// `reports` are the nine integers of the report.
Transcript WholeDialogue(const std::array<std::string, 6>& x, const std::array<std::string, 6>& y,
                         std::string_view result, const std::array<std::string, 9>& reports);

// Twelve input lines for the components and the final line.
std::string InputLines(const std::array<std::string, 6>& x, const std::array<std::string, 6>& y);

}  // namespace e2e
