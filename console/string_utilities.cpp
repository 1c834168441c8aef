/*
 * Lays text out in fixed-width columns, trims and searches it, and converts numbers to and from
 * text. The column, search and number-reading functions first narrow their argument with Pascal,
 * so byte positions fit in 8 bits; Fit_File_Name and Fit_End work without that cut. Number reading
 * funnels into Parse_Long and Parse_Real, and the Text_To functions turn their failure into 0.
 * Number writing of reals goes through Fixed. Nothing is kept between calls.
 */
#include "console/string_utilities.h"

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/cp437.h"

namespace console {

namespace {

std::string_view Pascal(std::string_view s) { return s.substr(0, std::min(s.size(), MaxStringLength)); }

bool Is_Digit(char ch) { return ch >= '0' && ch <= '9'; }

// Sign, digits, an optional fraction and an optional exponent, and nothing else.
bool Is_Real_Syntax(std::string_view s) {
  std::size_t i = 0;
  // Consumes a run of digits and tells whether there was at least one, so "1.", "e5" and "1e+" all
  // fail.
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && Is_Digit(s[i])) ++i;
    return i > start;
  };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (!digits()) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == s.size();
}

// The first snprintf only measures, because a large double can need over 300 characters. The
// padding to 20 is stripped again afterwards.
std::string Fixed(double r, int decimals) {
  const int length = std::snprintf(nullptr, 0, "%20.*f", decimals, r);
  if (length <= 0) return "0";
  // One byte more than the text, for the terminator snprintf writes; pop_back drops it.
  std::string result(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(result.data(), result.size(), "%20.*f", decimals, r);
  result.pop_back();
  result.erase(0, result.find_first_not_of(' '));
  // A value that rounds to zero is written without a sign.
  if (result.front() == '-' && result.find_first_not_of("-0.") == std::string::npos) result.erase(0, 1);
  return result;
}

}  // namespace

std::string Fit_Left(std::string_view S, std::uint8_t Width, char Fill) {
  S = Pascal(S);
  std::string result(Width, Fill);
  result.replace(0, std::min<std::size_t>(S.size(), Width), S.substr(0, Width));
  return result;
}

std::string Fit_Center(std::string_view S, std::uint8_t Width, char Fill) {
  S = Pascal(S);
  // "ABCDE" in width 2 starts at (5 - 2) / 2 = 1 and gives "BC".
  if (S.size() > Width) return std::string(S.substr((S.size() - Width) / 2, Width));
  std::string result(Width, Fill);
  result.replace((Width - S.size()) / 2, S.size(), S);
  return result;
}

std::string Fit_Right(std::string_view S, std::uint8_t Width, char Fill) {
  S = Pascal(S);
  if (S.size() > Width) return std::string(S.substr(0, Width));
  std::string result(Width, Fill);
  result.replace(Width - S.size(), S.size(), S);
  return result;
}

std::string Trim_Char(char Mode, char Ch, std::string_view S) {
  S = Pascal(S);
  const char mode = (Mode >= 'a' && Mode <= 'z') ? static_cast<char>(Mode - 'a' + 'A') : Mode;
  const bool left = mode == 'L' || mode == 'B';
  const bool right = mode == 'R' || mode == 'B';
  if (left) {
    while (!S.empty() && S.front() == Ch) S.remove_prefix(1);
  }
  if (right) {
    while (!S.empty() && S.back() == Ch) S.remove_suffix(1);
  }
  std::string result(S);
  // Unlike the trims at the ends, this also removes Ch from the middle of the text.
  if (mode == 'A') std::erase(result, Ch);
  return result;
}

std::string Upper_Text(std::string_view S) {
  std::string result(Pascal(S));
  for (char& ch : result) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return result;
}

std::uint8_t First_Upper_Pos(std::string_view S) {
  S = Pascal(S);
  for (std::size_t i = 0; i < S.size(); ++i) {
    // The cut to 255 keeps i + 1 within the 8-bit result.
    if (S[i] >= 'A' && S[i] <= 'Z') return static_cast<std::uint8_t>(i + 1);
  }
  return 0;
}

char First_Upper_Char(std::string_view S) {
  const std::uint8_t position = First_Upper_Pos(S);
  return position == 0 ? '\0' : S[position - 1];
}

std::uint8_t Last_Char_Pos(char Ch, std::string_view S) {
  S = Pascal(S);
  const std::size_t position = S.rfind(Ch);
  return position == std::string_view::npos ? 0 : static_cast<std::uint8_t>(position + 1);
}

std::string Long_To_Text(std::int32_t N) { return std::to_string(N); }

std::string Real_To_Text(double R, std::uint8_t Decimals) {
  if (Decimals != 255) return std::string(Pascal(Fixed(R, Decimals)));
  // As many decimals as a double holds significant digits beyond the whole part.
  const double whole = std::fabs(R) < 1 ? 1 : std::floor(std::log10(std::fabs(R))) + 1;
  // For 1234.5 whole is 4, so 15 - 4 = 11 decimals are written and the zeros trimmed later. An
  // infinity or NaN makes whole non-finite, and converting that to int would be undefined.
  const int decimals = std::isfinite(whole) ? std::clamp(DBL_DIG - static_cast<int>(whole), 0, DBL_DIG) : 0;
  std::string text = Fixed(R, decimals);
  // Without a point the trailing zeros belong to the whole part: 1e15 gets 0 decimals and must
  // keep them.
  if (text.find('.') != std::string::npos) {
    text = Trim_Char('R', '0', text);
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  return std::string(Pascal(text));
}

std::int16_t Text_To_Int(std::string_view S) {
  // Wraps instead of failing: "70000" gives 70000 - 65536 = 4464.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(Text_To_Long(S)));
}

std::int32_t Text_To_Long(std::string_view S) {
  std::int32_t value = 0;
  return Parse_Long(S, value) ? value : 0;
}

double Text_To_Real(std::string_view S) {
  double value = 0;
  return Parse_Real(S, value) ? value : 0;
}

bool Parse_Long(std::string_view S, std::int32_t& Value) {
  S = Pascal(S);
  // from_chars takes no '+', so it is taken off here; "+-5" stays malformed.
  if (!S.empty() && S.front() == '+') {
    S.remove_prefix(1);
    if (!S.empty() && S.front() == '-') return false;
  }
  std::int32_t value = 0;
  const char* end = S.data() + S.size();
  const auto [at, error] = std::from_chars(S.data(), end, value);
  // Checking the end refuses trailing characters, as in "12x"; an empty text already fails in
  // from_chars.
  if (error != std::errc() || at != end) return false;
  Value = value;
  return true;
}

bool Parse_Real(std::string_view S, double& Value) {
  std::string text(Pascal(S));
  if (text.empty()) return false;
  // These edits bring the short forms to what Is_Real_Syntax accepts: ".5" becomes "0.5", "-.5"
  // becomes "-0.5" and "12." becomes "12".
  if (text.front() == '.') text.insert(0, "0");
  if (text.size() >= 2 && text[0] == '-' && text[1] == '.') text.insert(1, "0");
  if (text.back() == '.') text.pop_back();
  // Must come before strtod, which would also take leading blanks, hexadecimal, "inf" and "nan".
  if (!Is_Real_Syntax(text)) return false;
  errno = 0;
  const double value = std::strtod(text.c_str(), nullptr);
  // ERANGE is also set for values too small to represent; only overflow is refused.
  if (errno == ERANGE && std::isinf(value)) return false;
  Value = value;
  return true;
}

std::string Fit_File_Name(std::string_view name, std::size_t width) {
  // Converted before measuring, since a UTF-8 name can have more bytes than glyphs.
  std::string shown = platform::Cp437_Shown(name);
  if (shown.size() <= width) {
    shown.append(width - shown.size(), ' ');
    return shown;
  }
  // No room even for the mark, and width - 1 would wrap around.
  if (width == 0) return {};
  shown.resize(width - 1);
  shown += NameCutMark;
  return shown;
}

std::string Fit_End(std::string_view S, std::size_t Width) {
  if (S.size() <= Width) return std::string(S);
  if (Width == 0) return {};
  std::string shown(1, StartCutMark);
  // "docs/readme" in width 7 keeps its last 6 characters, "readme", after the mark.
  shown += S.substr(S.size() - (Width - 1));
  return shown;
}

}  // namespace console
