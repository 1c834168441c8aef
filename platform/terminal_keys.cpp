#include "platform/terminal_keys.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr char Esc = '\x1b';
// No sequence we take is longer; anything longer is noise and is dropped.
constexpr std::size_t MaxSequence = 32;

struct Mods {
  bool Shift = false;
  bool Ctrl = false;
  bool Alt = false;
};

// xterm's modifier parameter: 1 + (Shift 1, Alt 2, Ctrl 4, Meta 8); Meta counts as Alt.
Mods Mods_From_Parameter(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  return {(bits & 1) != 0, (bits & 4) != 0, (bits & 10) != 0};
}

// PC BIOS scan codes of each key: plain, with Shift, with Ctrl, with Alt. The BIOS gives
// Shift with a cursor key the plain code; the Ctrl and Alt columns of the cursor keys and
// Ctrl-Tab/Alt-Tab are the enhanced keyboard's.
constexpr std::array<std::array<std::uint8_t, 4>, 23> ScanCodes = {{
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x0F, 0x0F, 0x94, 0xA5},  // Shift-Tab
}};
static_assert(ScanCodes.size() == static_cast<std::size_t>(TerminalKey::ShiftTab) + 1);

std::uint8_t Scan_Of(TerminalKey key, Mods mods) {
  const auto& codes = ScanCodes[static_cast<std::size_t>(key)];
  // A PC key with several modifiers held reports the strongest: Alt, then Ctrl.
  if (mods.Alt) return codes[3];
  if (mods.Ctrl) return codes[2];
  return codes[mods.Shift ? 1 : 0];
}

struct KeyEntry {
  bool Present = false;
  TerminalKey Key{};
  Mods With{};
};

constexpr KeyEntry K(TerminalKey key, bool shift = false) { return {true, key, {shift, false, false}}; }

// CSI n ~ (and rxvt's n $, n ^, n @). 1 and 4 are the Linux console's and the VT220's
// Home and End, 7 and 8 rxvt's. 11-15 are F1-F5 on rxvt and old xterms. 25-34 are the
// shifted function keys of rxvt and the Linux console, which count Shift-F1 and Shift-F2
// as F11 and F12, so 25 is Shift-F3.
constexpr auto TildeKeys = [] {
  using T = TerminalKey;
  std::array<KeyEntry, 35> table{};
  table[1] = K(T::Home), table[2] = K(T::Ins), table[3] = K(T::Del), table[4] = K(T::End);
  table[5] = K(T::PgUp), table[6] = K(T::PgDn), table[7] = K(T::Home), table[8] = K(T::End);
  table[11] = K(T::F1), table[12] = K(T::F2), table[13] = K(T::F3), table[14] = K(T::F4);
  table[15] = K(T::F5), table[17] = K(T::F6), table[18] = K(T::F7), table[19] = K(T::F8);
  table[20] = K(T::F9), table[21] = K(T::F10), table[23] = K(T::F11), table[24] = K(T::F12);
  table[25] = K(T::F3, true), table[26] = K(T::F4, true), table[28] = K(T::F5, true);
  table[29] = K(T::F6, true), table[31] = K(T::F7, true), table[32] = K(T::F8, true);
  table[33] = K(T::F9, true), table[34] = K(T::F10, true);
  return table;
}();

// The final letter of CSI [1;m]X. P-S are xterm's F1-F4 when they carry modifiers;
// a-d are rxvt's Shift-arrows.
constexpr auto CsiLetters = [] {
  using T = TerminalKey;
  std::array<KeyEntry, 128> table{};
  table['A'] = K(T::Up), table['B'] = K(T::Down), table['C'] = K(T::Right), table['D'] = K(T::Left);
  table['H'] = K(T::Home), table['F'] = K(T::End), table['Z'] = K(T::ShiftTab);
  table['P'] = K(T::F1), table['Q'] = K(T::F2), table['R'] = K(T::F3), table['S'] = K(T::F4);
  table['a'] = K(T::Up, true), table['b'] = K(T::Down, true);
  table['c'] = K(T::Right, true), table['d'] = K(T::Left, true);
  return table;
}();

// The final letter of SS3 X: cursor keys in application mode, F1-F4; a-d are rxvt's
// Ctrl-arrows.
constexpr auto Ss3Letters = [] {
  using T = TerminalKey;
  std::array<KeyEntry, 128> table{};
  table['A'] = K(T::Up), table['B'] = K(T::Down), table['C'] = K(T::Right), table['D'] = K(T::Left);
  table['H'] = K(T::Home), table['F'] = K(T::End);
  table['P'] = K(T::F1), table['Q'] = K(T::F2), table['R'] = K(T::F3), table['S'] = K(T::F4);
  for (char c : {'a', 'b', 'c', 'd'}) {
    table[c] = CsiLetters[c];
    table[c].With = {false, true, false};
  }
  return table;
}();

// The keypad in application mode (keypad transmit turns it on) sends SS3 and a letter
// for keys that carry characters.
constexpr auto Ss3Keypad = [] {
  std::array<std::uint8_t, 128> table{};
  table['M'] = 13, table['X'] = '=', table['j'] = '*', table['k'] = '+', table['l'] = ',';
  table['m'] = '-', table['n'] = '.', table['o'] = '/';
  for (int d = 0; d < 10; ++d) table['p' + d] = static_cast<std::uint8_t>('0' + d);
  return table;
}();

// Scan codes of the US keyboard's keys, for Alt with the character an ESC prefixes.
// Letters, digits, minus and equals are the standard BIOS Alt codes; punctuation,
// Backspace, Enter and Tab are the enhanced keyboard's.
constexpr auto AltScans = [] {
  std::array<std::uint8_t, 128> table{};
  auto row = [&](const char* keys, std::uint8_t first) {
    for (std::uint8_t scan = first; *keys != '\0'; ++keys, ++scan) {
      table[static_cast<unsigned char>(*keys)] = scan;
      if (*keys >= 'a' && *keys <= 'z') table[static_cast<unsigned char>(*keys - 32)] = scan;
    }
  };
  row("qwertyuiop", 0x10);
  row("asdfghjkl", 0x1E);
  row("zxcvbnm", 0x2C);
  row("1234567890-=", 0x78);
  row("!@#$%^&*()_+", 0x78);
  row("[]", 0x1A);
  row("{}", 0x1A);
  row(";'`", 0x27);
  row(":\"~", 0x27);
  row("\\", 0x2B);
  row("|", 0x2B);
  row(",./", 0x33);
  row("<>?", 0x33);
  table[8] = table[127] = 0x0E;
  table['\r'] = 0x1C;
  table['\t'] = 0xA5;
  return table;
}();

// One step of decoding at the front of the held bytes.
struct Parsed {
  enum class Is : std::uint8_t { Nothing, Sequence, Char, Scan, Mouse };
  bool NeedMore = false;
  std::size_t Used = 0;
  Is What = Is::Nothing;
  TerminalKey Key{};
  Mods With{};
  std::uint8_t Byte = 0;
  TerminalInput Mouse{};
};

Parsed Need_More() { return {.NeedMore = true}; }
Parsed Nothing(std::size_t used) { return {.Used = used}; }
Parsed Char(std::uint8_t c, std::size_t used) { return {.Used = used, .What = Parsed::Is::Char, .Byte = c}; }
Parsed Scan(std::uint8_t s, std::size_t used) { return {.Used = used, .What = Parsed::Is::Scan, .Byte = s}; }

Parsed From_Entry(const KeyEntry& entry, Mods mods, std::size_t used) {
  if (!entry.Present) return Nothing(used);
  mods.Shift |= entry.With.Shift;
  mods.Ctrl |= entry.With.Ctrl;
  return {.Used = used, .What = Parsed::Is::Sequence, .Key = entry.Key, .With = mods};
}

bool Is_Digit(char c) { return c >= '0' && c <= '9'; }

// Numbers separated by ';'; false for anything else (private markers, sub-parameters).
bool Read_Parameters(std::string_view text, std::array<int, 4>& out, int& count) {
  out = {};
  count = text.empty() ? 0 : 1;
  for (char c : text) {
    if (c == ';') {
      if (count == static_cast<int>(out.size())) return false;
      ++count;
    } else if (Is_Digit(c)) {
      int& value = out[count - 1];
      value = std::min(value * 10 + (c - '0'), 100000);
    } else {
      return false;
    }
  }
  return true;
}

Parsed Mouse_Event(TerminalInput::Kind kind, int button, int column, int row, std::size_t used) {
  Parsed parsed{.Used = used, .What = Parsed::Is::Mouse};
  parsed.Mouse = {.What = kind, .Button = button, .Column = column, .Row = row};
  return parsed;
}

// xterm's button byte: low two bits the button (0 left, 1 middle, 2 right, 3 released),
// 32 motion, 64 wheel; 4, 8 and 16 are modifiers.
Parsed Mouse_From_Button(int code, bool release, int column, int row, std::size_t used) {
  using Kind = TerminalInput::Kind;
  int button = code & 3;
  if (code & 64) {
    if (release || button > 1) return Nothing(used);
    return Mouse_Event(Kind::Wheel, button == 0 ? -1 : 1, column, row, used);
  }
  if (code & 32) return Mouse_Event(Kind::MouseMove, 0, column, row, used);
  if (button == 1) return Nothing(used);
  if (button == 3) return Mouse_Event(Kind::MouseUp, -1, column, row, used);
  return Mouse_Event(release ? Kind::MouseUp : Kind::MouseDown, button == 0 ? MouseLeft : MouseRight, column,
                     row, used);
}

// ESC [ < b ; x ; y M (press) or m (release).
Parsed Parse_Sgr_Mouse(std::string_view b) {
  std::size_t end = 3;
  while (end < b.size() && (Is_Digit(b[end]) || b[end] == ';')) ++end;
  if (end == b.size()) return end >= MaxSequence ? Nothing(end) : Need_More();
  std::array<int, 4> p;
  int count;
  if ((b[end] != 'M' && b[end] != 'm') || !Read_Parameters(b.substr(3, end - 3), p, count) || count != 3)
    return Nothing(end + (b[end] == 'M' || b[end] == 'm' ? 1 : 0));
  return Mouse_From_Button(p[0], b[end] == 'm', p[1], p[2], end + 1);
}

// ESC [ M b x y, each byte offset by 32: what terminals send that cannot report SGR.
Parsed Parse_X10_Mouse(std::string_view b) {
  if (b.size() < 6) return Need_More();
  auto value = [&](std::size_t i) { return static_cast<unsigned char>(b[i]) - 32; };
  return Mouse_From_Button(value(3), false, value(4), value(5), 6);
}

Parsed Parse_Csi(std::string_view b) {
  if (b[2] == '[') {  // the Linux console's F1-F5
    if (b.size() < 4) return Need_More();
    if (b[3] < 'A' || b[3] > 'E') return Nothing(4);
    return From_Entry(K(static_cast<TerminalKey>(static_cast<int>(TerminalKey::F1) + (b[3] - 'A'))), {}, 4);
  }
  if (b[2] == '<') return Parse_Sgr_Mouse(b);
  if (b[2] == 'M') return Parse_X10_Mouse(b);

  std::size_t end = 2;
  while (end < b.size() && b[end] >= 0x30 && b[end] <= 0x3F) ++end;
  // rxvt ends a sequence with '$', which is otherwise an intermediate byte.
  while (end < b.size() && b[end] >= 0x20 && b[end] <= 0x2F && b[end] != '$') ++end;
  if (end == b.size()) return end >= MaxSequence ? Nothing(end) : Need_More();
  char final = b[end];
  if (final != '$' && (final < 0x40 || final > 0x7E)) return Nothing(end);  // broken off

  std::array<int, 4> p;
  int count;
  if (!Read_Parameters(b.substr(2, end - 2), p, count)) return Nothing(end + 1);
  if (final == '~' || final == '$' || final == '^' || final == '@') {
    if (count < 1 || p[0] >= static_cast<int>(TildeKeys.size())) return Nothing(end + 1);
    Mods mods = final == '~' ? Mods_From_Parameter(p[1]) : Mods{final != '^', final != '$', false};
    return From_Entry(TildeKeys[p[0]], mods, end + 1);
  }
  return From_Entry(CsiLetters[static_cast<unsigned char>(final)], Mods_From_Parameter(p[1]), end + 1);
}

// ESC O X, and ESC O m X with a modifier as some terminals send for modified F1-F4.
Parsed Parse_Ss3(std::string_view b) {
  std::size_t end = 2;
  int modifier = 0;
  while (end < b.size() && Is_Digit(b[end]) && end < 4) modifier = modifier * 10 + (b[end++] - '0');
  if (end == b.size()) return Need_More();
  auto final = static_cast<unsigned char>(b[end]);
  if (final >= 128) return Nothing(end);
  if (Ss3Keypad[final] != 0) return Char(Ss3Keypad[final], end + 1);
  return From_Entry(Ss3Letters[final], Mods_From_Parameter(modifier), end + 1);
}

Parsed Parse_Plain(std::string_view b, bool timedOut) {
  auto lead = static_cast<unsigned char>(b[0]);
  if (lead < 0x80) {
    if (lead == 0) return Scan(0x03, 1);  // Ctrl-@ is Ctrl-2 on the PC
    if (lead == 127) return Char(8, 1);   // Backspace sends DEL on most terminals
    return Char(lead, 1);
  }
  std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4                                   ? 4
                                                                                        : 0;
  if (length == 0) return Nothing(1);
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i == b.size()) return timedOut ? Nothing(i) : Need_More();
    auto next = static_cast<unsigned char>(b[i]);
    if ((next & 0xC0) != 0x80) return Nothing(1);
    code = (code << 6) | (next & 0x3F);
  }
  constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < Least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return Nothing(1);
  int byte = Unicode_To_Cp437(code);
  // A character the PC cannot show is ignored, and so is one of the pictures of the control
  // codes: control keys come as control bytes, and a typed or pasted arrow or note must not
  // act as Esc or Enter.
  if (byte < 32) return Nothing(length);
  return Char(static_cast<std::uint8_t>(byte), length);
}

Parsed Alt_With_Char(unsigned char c) {
  if (c < 128 && AltScans[c] != 0) return Scan(AltScans[c], 2);
  return Char(27, 1);  // no PC key: an Esc, then the character on its own
}

Parsed Parse_Escape(std::string_view b, bool timedOut) {
  auto second = static_cast<unsigned char>(b[1]);
  if ((second == '[' || second == 'O') && b.size() == 2) return timedOut ? Alt_With_Char(second) : Need_More();
  if (second == '[') return Parse_Csi(b);
  if (second == 'O') return Parse_Ss3(b);
  if (second != Esc) return Alt_With_Char(second);
  // An ESC before another one is the Esc key, whatever follows: a fast typist's or a
  // paste's Esc then arrow (ESC ESC [ C) must not turn into one Alt key. Terminals report
  // Alt with a cursor key by a modifier parameter instead.
  return Char(27, 1);
}

Parsed Parse(std::string_view b, bool timedOut) {
  if (b[0] != Esc) return Parse_Plain(b, timedOut);
  if (b.size() == 1) return timedOut ? Char(27, 1) : Need_More();
  Parsed parsed = Parse_Escape(b, timedOut);
  if (parsed.NeedMore && timedOut) return Nothing(b.size());  // never completed: noise
  return parsed;
}

}  // namespace

std::uint8_t Bios_Scan(TerminalKey key, bool shift, bool ctrl, bool alt) { return Scan_Of(key, {shift, ctrl, alt}); }

std::uint8_t Alt_Scan(char32_t character) { return character < 128 ? AltScans[character] : 0; }

void TerminalKeyDecoder::Add_Sequence(std::string_view bytes, TerminalKey key) {
  if (bytes.size() < 2 || bytes.size() > MaxSequence || bytes[0] != Esc) return;
  Extra_.push_back({std::string(bytes), key});
}

std::vector<TerminalInput> TerminalKeyDecoder::Feed(std::string_view bytes, long nowMs) {
  std::vector<TerminalInput> events;
  auto decode = [&](bool timedOut) {
    while (!Held_.empty()) {
      std::string_view held = Held_;
      Parsed parsed;
      // The terminal's own sequences first, the longest that matches.
      const Sequence* match = nullptr;
      bool longer = false;
      for (const auto& extra : Extra_) {
        if (held.starts_with(extra.Bytes)) {
          if (match == nullptr || extra.Bytes.size() > match->Bytes.size()) match = &extra;
        } else if (std::string_view(extra.Bytes).starts_with(held)) {
          longer = true;
        }
      }
      if (match != nullptr) {
        parsed = From_Entry(K(match->Key), {}, match->Bytes.size());
      } else {
        parsed = Parse(held, timedOut);
        if (longer && !timedOut) parsed.NeedMore = true;
      }
      if (parsed.NeedMore) return false;
      switch (parsed.What) {
        case Parsed::Is::Nothing: break;
        case Parsed::Is::Char: events.push_back({.Key = {parsed.Byte, 0}}); break;
        case Parsed::Is::Scan: events.push_back({.Key = {0, parsed.Byte}}); break;
        case Parsed::Is::Sequence: events.push_back({.Key = {0, Scan_Of(parsed.Key, parsed.With)}}); break;
        case Parsed::Is::Mouse: events.push_back(parsed.Mouse); break;
      }
      Held_.erase(0, std::max<std::size_t>(parsed.Used, 1));
    }
    return true;
  };

  // Bytes held from before that waited too long are decided before the new ones join them.
  if (!Held_.empty() && nowMs - HeldSince_ >= EscapeDelayMs) decode(true);
  if (Held_.empty()) HeldSince_ = nowMs;
  std::size_t older = Held_.size();
  Held_.append(bytes);
  std::size_t before = Held_.size();
  decode(nowMs - HeldSince_ >= EscapeDelayMs);
  // Once the older bytes are used up, what is left arrived now.
  if (before - Held_.size() >= older) HeldSince_ = nowMs;
  return events;
}

int TerminalKeyDecoder::Ms_Until_Timeout(long nowMs) const {
  if (Held_.empty()) return -1;
  return static_cast<int>(std::clamp<long>(HeldSince_ + EscapeDelayMs - nowMs, 0, EscapeDelayMs));
}

}  // namespace platform
