// A one-line text editor at a fixed place and width: typed characters filtered by an edit
// mode, insert and overwrite, ending on Enter or Esc (or the mouse buttons), with the key
// that ended it in LastEditKey. Draw_Prompt places a prompt (optionally boxed) and the
// field; Ask_Upper combines both.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace ui {

enum EditMode : std::uint8_t {
  ModeText = 1,
  ModeUpper = 2,
  ModeYesNo = 3,
  ModeLetters = 4,
  ModeSigned = 5,  // 6 is the same
  ModeDecimal = 7,
  ModeDigits = 8,
  ModeHidden = 11,
};

using EditKeySet = std::bitset<256>;

// Set by Init_Line_Editor; callers may change them before an edit.
extern std::uint8_t EditPadChar;
extern bool EditEscAllowed;
extern bool EditBeepOn;
extern bool EditInsertStart;
extern bool EditCursorHome;
extern bool EditClearFirst;
extern bool EditNumbersRight;
extern EditKeySet EditEndKeys;
extern std::uint8_t EditFore, EditBack;
extern std::uint8_t PromptFore, PromptBack;
extern std::uint8_t PromptBoxFore, PromptBoxBack;

// The code of the key that ended the last edit.
extern std::uint8_t LastEditKey;

void Init_Line_Editor();

// Edits S on row Y from column X, Width (1..80) characters wide; S changes only on accept.
// The text is cut to Width, unless MaxLength is larger: then it holds up to MaxLength
// characters and the field shows the part around the cursor, so a long path is edited
// whole rather than cut.
void Edit_Line(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t fore,
               std::uint8_t back, std::uint8_t mode, std::string& s, std::size_t maxLength = 0);

// Draws Prompt (in a box of frame style Box when Box > 0) and moves X and Y to where a field
// of Width starts.
void Draw_Prompt(std::uint8_t& x, std::uint8_t& y, std::uint8_t box, std::string_view prompt,
                 std::uint8_t width);

// Upper-cases S (kept to 80 characters), draws the prompt and edits S in mode 2. Paths are
// case-sensitive here, so the picker's boxes call it with Upper false: S keeps its letters
// and the edit runs in mode 1; they pass MaxLength 255 (see Edit_Line), so that a path past
// the 128 a path may hold is taken whole and then refused, never cut.
void Ask_Upper(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::string_view prompt,
               std::uint8_t box, std::string& s, bool upper = true, std::size_t maxLength = 0);

}  // namespace ui
