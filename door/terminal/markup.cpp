/*
 * Splits door text into plain characters and back-quote codes, and does the small sums those codes
 * need. MarkupParser::Feed carries a half-read code in MarkupBuffer_ from call to call, checks
 * each character against its place in the code, and gives the collected characters back as text
 * once one does not fit. The free functions keep no state: they read a completed code's argument,
 * look ahead over a whole chunk, or double back-quotes so that Feed returns them as text.
 */
#include "door/terminal/markup.h"

namespace door {

namespace {

bool IsCodeLetter(char ch) {
  switch (ch) {
    case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': case 'H':
    case 'L': case 'S': case 'X': case 'Y':
    case 'a': case 'b': case 'c': case 'd': case 'e': case 'f': case 'g': case 'h':
    case 'l': case 's': case 'x': case 'y':
      return true;
    default:
      return false;
  }
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// What may follow the letter: the argument characters and the closing colon.
bool IsArgumentCharacter(char ch) { return IsDigit(ch) || ch == '+' || ch == ',' || ch == '-' || ch == ':'; }

bool IsAllowed(char ch) { return ch == '`' || IsCodeLetter(ch) || IsArgumentCharacter(ch); }

char Upper(char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

bool MarkupParser::Feed(char ch, std::string& text, MarkupCode& code) {
  if (MarkupBuffer_.empty() && ch != '`') {
    text += ch;
    return false;
  }
  if (!IsAllowed(ch)) {
    text += MarkupBuffer_;
    text += ch;
    MarkupBuffer_.clear();
    return false;
  }
  MarkupBuffer_ += ch;
  const std::size_t size = MarkupBuffer_.size();
  // A doubled back-quote comes out as one, which MarkupLiteral relies on; any other non-letter
  // gives back both characters.
  if (size == 2 && !IsCodeLetter(ch)) {
    text += ch == '`' ? std::string("`") : MarkupBuffer_;
    MarkupBuffer_.clear();
    return false;
  }
  if (size > 2 && !IsArgumentCharacter(ch)) {
    text += MarkupBuffer_;
    MarkupBuffer_.clear();
    return false;
  }
  if (ch != ':') {
    if (size >= MaxMarkupCode) {  // no room left for the colon
      text += MarkupBuffer_;
      MarkupBuffer_.clear();
    }
    return false;
  }
  code.Letter = Upper(MarkupBuffer_[1]);
  // Back-quote, letter and colon are the three left out: "`g10,5:" has size 7, so four characters
  // from index 2 give "10,5".
  code.Argument = MarkupBuffer_.substr(2, size - 3);
  MarkupBuffer_.clear();
  return true;
}

MarkupNumber ReadMarkupNumber(std::string_view argument) {
  MarkupNumber number;
  std::size_t begin = argument.find_first_not_of(' ');
  std::size_t end = argument.find_last_not_of(' ');
  if (begin == std::string_view::npos) return number;
  argument = argument.substr(begin, end - begin + 1);
  number.Relative = argument[0] == '+' || argument[0] == '-';
  const bool negative = argument[0] == '-';
  if (number.Relative) argument.remove_prefix(1);
  if (argument.empty()) return number;
  int value = 0;
  for (const char ch : argument) {
    // A comma counts as a bad character too: "+1,2" reads as 0, still relative.
    if (!IsDigit(ch)) return MarkupNumber{0, number.Relative};
    value = (value * 10 + (ch - '0')) & 0xFFFF;  // only 16 bits are ever used
  }
  number.Value = negative ? -value : value;
  return number;
}

int CentringColumn(std::string_view chunk) {
  if (chunk.size() < 3 || chunk[0] != '`' || Upper(chunk[1]) != 'C' || chunk[2] != ':') return 0;
  std::string visible;
  for (std::size_t i = 0; i < chunk.size(); ++i) {
    if (chunk[i] != '`') {
      visible += chunk[i];
      continue;
    }
    // A back-quote goes with the run of code characters after it and one colon.
    std::size_t j = i + 1;
    while (j < chunk.size() && (IsCodeLetter(chunk[j]) || IsDigit(chunk[j]) || chunk[j] == '+' || chunk[j] == ',' ||
                                chunk[j] == '-')) {
      ++j;
    }
    if (j < chunk.size() && chunk[j] == ':') ++j;
    // One back, because the loop's own increment then lands on j.
    i = j - 1;
  }
  visible = visible.substr(0, visible.find('\n'));
  visible = visible.substr(0, visible.find('\r'));
  const int length = static_cast<int>(visible.size());
  // Ten visible characters start at column 36 and fill 36 to 45; 80 start at column 1. Longer ones
  // stay at 1, since the sum would reach 0, the answer for no centring.
  return length <= 80 ? 41 - length / 2 : 1;
}

std::string MarkupLiteral(std::string_view text) {
  std::string safe;
  safe.reserve(text.size());
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    safe += byte < 32 || byte == 127 ? '?' : ch;
    if (ch == '`') safe += '`';
  }
  return safe;
}

}  // namespace door
