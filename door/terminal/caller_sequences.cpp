/*
 * Builds the strings that take a terminal from one colour attribute or cursor position to another,
 * in an ANSI and an AVATAR form. Attributes are PC text bytes: foreground in bits 0 to 2,
 * intensity in bit 3, background in bits 4 to 6, blink in bit 7. A result may name just the
 * difference, so it is right only if the terminal really is in the state passed as the starting
 * one.
 */
#include "door/terminal/caller_sequences.h"

#include "platform/pc_colors.h"

namespace door {

namespace {

constexpr char Esc = 27;
constexpr char AvatarPrefix = 22;

bool Intense(std::uint8_t a) { return (a & 0x08) != 0; }
bool Blinking(std::uint8_t a) { return (a & 0x80) != 0; }
int Foreground(std::uint8_t a) { return platform::AnsiColor[a & 0x07]; }
int Background(std::uint8_t a) { return platform::AnsiColor[(a >> 4) & 0x07]; }

std::string Csi(const std::string& body) { return std::string(1, Esc) + "[" + body; }

}  // namespace

std::string AnsiAttribute(std::uint8_t from, std::uint8_t to) {
  if (from == to) return {};
  bool foreground = Foreground(from) != Foreground(to);
  bool background = Background(from) != Background(to);
  bool intensity = Intense(from) != Intense(to);
  bool blink = Blinking(from) != Blinking(to);
  std::string parameters;
  // Only a reset turns intensity or blink off; after it the terminal is light grey on
  // black, so everything else that is not that must be named again.
  if ((Intense(from) && !Intense(to)) || (Blinking(from) && !Blinking(to))) {
    // From 0x0F to 0x07 only the reset remains, ESC[0m; from 0x87 to 0x0F intensity is named
    // again, ESC[0;1m.
    parameters = "0;";
    foreground = Foreground(to) != 7;
    background = Background(to) != 0;
    intensity = Intense(to);
    blink = Blinking(to);
  }
  if (intensity && Intense(to)) parameters += "1;";
  if (blink && Blinking(to)) parameters += "5;";
  if (foreground) parameters += "3" + std::to_string(Foreground(to)) + ";";
  if (background) parameters += "4" + std::to_string(Background(to)) + ";";
  // Each parameter brought its own semicolon; the last one must go before the final m.
  if (!parameters.empty()) parameters.pop_back();
  return Csi(parameters + "m");
}

std::string AvatarAttribute(std::uint8_t from, std::uint8_t to) {
  if (from == to) return {};
  // Two bytes are enough when blink is the only change and goes on; going off needs the attribute
  // command below, which clears it. The braces matter: in parentheses the two values would mean 22
  // copies of character 2.
  if ((from ^ to) == 0x80 && Blinking(to)) return {AvatarPrefix, 2};
  std::string bytes{AvatarPrefix, 1, static_cast<char>(to & 0x7F)};
  if (Blinking(to)) bytes += {AvatarPrefix, 2};
  return bytes;
}

std::string AnsiMove(int fromColumn, int fromRow, int toColumn, int toRow) {
  if (fromColumn == toColumn && fromRow == toRow) return {};
  const std::string row = std::to_string(toRow);
  const std::string column = std::to_string(toColumn);
  // Candidates in order of preference; the first of the shortest wins.
  std::string best = Csi(row + ";" + column + "H");
  const auto consider = [&best](std::string candidate) {
    // Strictly shorter, so a tie keeps the earlier candidate. From column 10 to column 1 on row 5,
    // ESC[5H replaces ESC[5;1H, and ESC[9D, also four bytes, does not replace ESC[5H.
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (toColumn == 1) consider(Csi(row + "H"));
  if (toRow == 1) consider(Csi(";" + column + "H"));
  if (toColumn == 1 && toRow == 1) consider(Csi("H"));
  if (toColumn == fromColumn) {
    consider(toRow < fromRow ? Csi(std::to_string(fromRow - toRow) + "A") : Csi(std::to_string(toRow - fromRow) + "B"));
  }
  if (toRow == fromRow) {
    consider(toColumn < fromColumn ? Csi(std::to_string(fromColumn - toColumn) + "D")
                                   : Csi(std::to_string(toColumn - fromColumn) + "C"));
  }
  return best;
}

std::string AvatarMove(int fromColumn, int fromRow, int toColumn, int toRow) {
  if (fromColumn == toColumn && fromRow == toRow) return {};
  if (toColumn == fromColumn && toRow == fromRow + 1) return {AvatarPrefix, 4};
  if (toColumn == fromColumn && toRow == fromRow - 1) return {AvatarPrefix, 3};
  if (toRow == fromRow && toColumn == fromColumn + 1) return {AvatarPrefix, 6};
  if (toRow == fromRow && toColumn == fromColumn - 1) return {AvatarPrefix, 5};
  // Row goes before column, each as one raw byte, which is the order CarryOutAvatar reads.
  return {AvatarPrefix, 8, static_cast<char>(toRow), static_cast<char>(toColumn)};
}

}  // namespace door
