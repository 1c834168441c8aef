// The door's in-band markup: a back-quote, a code letter, an optional argument and a colon,
// as in "`a15:" for white. Here are the pieces without side effects: the collecting of a code
// across writes, the reading of arguments, and the centring column of a chunk.
//
// Codes are at most 10 characters, back-quote and colon included; a code that grows longer
// is given up and its characters come out as text, exactly as written.
//
// The host's text-file control codes (which insert caller or system data in display files)
// are not supported: their bytes come out as they are.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace door {

inline constexpr std::size_t MaxMarkupCode = 10;

struct MarkupCode {
  char Letter = 0;       // upper case
  std::string Argument;  // the text between the letter and the colon
};

class MarkupParser {
 public:
  // Takes one character. Text it gives back (the character itself outside a code, or a
  // code given up) is appended to text; true when the character completed a code.
  bool Feed(char ch, std::string& text, MarkupCode& code);
  // True while a code is being collected: every character then belongs here.
  bool Collecting() const { return !MarkupBuffer_.empty(); }
  const std::string& Buffer() const { return MarkupBuffer_; }

 private:
  std::string MarkupBuffer_;
};

// A markup argument as a number. Relative when it begins with "+" or "-".
struct MarkupNumber {
  int Value = 0;
  bool Relative = false;
};
MarkupNumber ReadMarkupNumber(std::string_view argument);

// The column a chunk is centred at, or 0 when it does not begin with "`c:".
int CentringColumn(std::string_view chunk);

// A data text (a file or user name) made safe to write: each back-quote is written so that
// it shows as a back-quote, and each control byte (0-31, 127) becomes "?", since a name
// must not clear, move or recolour the caller's screen.
std::string MarkupLiteral(std::string_view text);

}  // namespace door
