/*
 * Edits one line of text inside a screen field. Edit_Line copies the caller's string into an Edit,
 * then reads keys until one ends the edit, sending extended codes to Extended_Key and the rest to
 * Typed_Key and redrawing after each. The caller's string is assigned only when the text is
 * accepted, so leaving by Esc needs no undo. Draw_Prompt works out where a field starts, and
 * Ask_Upper passes that position on to Edit_Line. The Edit and Prompt globals are the shared
 * settings; Init_Line_Editor puts them back to their start values.
 */
#include "ui/line_editor.h"

#include <algorithm>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "console/speaker.h"
#include "console/string_utilities.h"
#include "console/video.h"

namespace ui {
namespace {

constexpr std::uint8_t HiddenChar = 15;
// Edit_Line puts a field on row 1 when its row lies outside 1..LastFieldRow.
constexpr std::uint8_t LastFieldRow = 25;
constexpr std::uint16_t BeepHertz = 500;
constexpr std::uint16_t BeepMs = 50;

// Gives both the static start value and Init_Line_Editor the same set of keys that end an edit.
EditKeySet Start_End_Keys() {
  EditKeySet keys;
  keys.set(console::KeyEnter);
  keys.set(console::MouseLeftButton);
  return keys;
}

void Beep() {
  if (EditBeepOn) console::Sound_Tone(BeepHertz, BeepMs);
}

bool Is_Lower(std::uint8_t key) { return key >= 'a' && key <= 'z'; }
std::uint8_t Upper_Key(std::uint8_t key) {
  return Is_Lower(key) ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

// Leaves out '+' (43), '-' (45) and '.' (46), because Accepts has separate rules for them in the
// number modes.
bool Is_Punctuation(std::uint8_t c) {
  return (c >= 33 && c <= 42) || c == 44 || c == 47 || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) ||
         (c >= 123 && c <= 126);
}

// One edit's working state. Capacity is the most characters Work may hold: the field's
// width, or a larger maximum when the field scrolls.
struct Edit {
  std::uint8_t X = 1, Y = 1, Width = 1;
  std::uint8_t Attr = 0;
  std::uint8_t Mode = ModeText;
  std::size_t Capacity = 1;
  std::string Work;
  std::size_t Cursor = 1;  // 1-based
  std::size_t Shift = 0;   // characters scrolled out at the left
  bool Insert = false;
  bool FirstKey = false;
  bool Done = false;
  bool Hidden = false;

  bool Text_Mode() const { return Mode == ModeText || Mode == ModeUpper; }
  bool Numeric_Sign_Mode() const { return Mode >= ModeSigned && Mode <= ModeDecimal; }

  // Whether the mode lets this printable character in.
  bool Accepts(std::uint8_t c) const {
    if (Is_Punctuation(c)) return Text_Mode();
    // Number modes take a sign only in the first position, so '-' is refused once the cursor
    // stands at 2.
    if (c == '+' || c == '-') return Text_Mode() || (Cursor == 1 && Numeric_Sign_Mode());
    if (c == '.') return Text_Mode() || (Mode == ModeDecimal && Work.find('.') == std::string::npos);
    if (c >= '0' && c <= '9') return Text_Mode() || (Mode >= ModeSigned && Mode <= ModeDigits);
    return Text_Mode() || Mode == ModeLetters;  // blank, letters, 127..255
  }

  std::string Shown(std::string_view text) const {
    return Hidden ? std::string(text.size(), static_cast<char>(HiddenChar)) : std::string(text);
  }

  // Scrolls by the least amount that brings the cursor into the field. With Width 10 and Shift 0,
  // Cursor 15 gives Shift 5, showing characters 6 to 15; moving back to Cursor 3 then gives Shift
  // 2.
  void Keep_Cursor_Visible() {
    if (Cursor - 1 < Shift) Shift = Cursor - 1;
    if (Cursor > Shift + Width) Shift = Cursor - Width;
  }

  bool Scrolls() const { return Capacity > Width; }

  void Draw() {
    Keep_Cursor_Visible();
    std::string line = Shown(Work);
    // substr throws when its start lies past the end of the text, so the start is capped at the
    // text's size.
    line = line.substr(std::min(Shift, line.size()), Width);
    line.resize(Width, static_cast<char>(EditPadChar));
    console::Write_At(X, Y, Attr, line);
    console::Goto_XY(static_cast<std::uint8_t>(X + Cursor - 1 - Shift), Y);
  }

  // The final value as it stands: the accepted text, or the untouched one after a cancel,
  // which for a value longer than a fixed field runs on past its end.
  void Draw_Final(std::string_view s) const {
    const std::string shown = Shown(s);
    const char pad = static_cast<char>(EditPadChar);
    // Number modes start at ModeSigned; ModeHidden never appears here because Edit_Line has turned
    // it into ModeText.
    if (EditNumbersRight && Mode >= ModeSigned) {
      console::Write_At(X, Y, Attr, console::Fit_Right(shown, Width, pad));
    } else if (Scrolls()) {
      console::Write_At(X, Y, Attr, console::Fit_Left(shown, Width, pad));
    } else {
      std::string line = shown;
      if (line.size() < Width) line.resize(Width, pad);
      console::Write_At(X, Y, Attr, line);
    }
  }

  // The cursor may stand one past the last character, the place for appending, where there is
  // nothing to delete.
  void Delete_At_Cursor() {
    if (Cursor <= Work.size()) Work.erase(Cursor - 1, 1);
  }

  // With EditClearFirst, the first key typed replaces the old text instead of changing it. In
  // overwrite mode the character under the cursor is removed and the new one inserted in its
  // place. The cursor stops at Capacity: with Capacity 3, typing x over the c of "abc" gives "abx"
  // and leaves the cursor at 3.
  void Put(std::uint8_t c, bool mayClear) {
    if (mayClear && FirstKey && EditClearFirst) {
      Work.clear();
      Cursor = 1;
    }
    if (Insert) {
      // A full line takes nothing more and says nothing: the sysop sees the text stop.
      if (Work.size() >= Capacity) return;
    } else {
      Delete_At_Cursor();
    }
    Work.insert(Cursor - 1, 1, static_cast<char>(c));
    if (Cursor < Capacity) ++Cursor;
  }

  void Set_Shape() const { Insert ? console::Cursor_Half() : console::Cursor_Normal(); }

  void Extended_Key(std::uint8_t key, std::string& s) {
    switch (key) {
      case console::KeyLeft:
      case console::MouseLeftMove:
        if (Cursor > 1) --Cursor;
        break;
      case console::KeyRight:
      case console::MouseRightMove:
        // The cursor may go one past the text to append, but not beyond Capacity, which keeps
        // Put's insert position inside the string.
        if (Cursor < Capacity && Cursor <= Work.size()) ++Cursor;
        break;
      case console::KeyHome:
        Cursor = 1;
        break;
      case console::KeyEnd:
        // Goes to the append position, or to the last character of a full line: 5 characters with
        // Capacity 10 give 6, and 10 characters give 10.
        if (Cursor < Capacity) Cursor = Work.size() < Capacity ? Work.size() + 1 : Capacity;
        break;
      case console::KeyIns:
        if (Mode != ModeYesNo) {
          Insert = !Insert;
          Set_Shape();
        }
        break;
      case console::KeyDel:
        Delete_At_Cursor();
        break;
      case console::KeyAltD:
        Work.clear();
        Cursor = 1;
        break;
      case console::MouseRightButton:
        Esc_Key();
        break;
      // Reached only when a caller has taken this button out of EditEndKeys; it still accepts the
      // text.
      case console::MouseLeftButton:
        Done = true;
        s = Work;
        break;
      case console::MouseUp:
      case console::MouseDown:
        break;
      default:
        Beep();
    }
  }

  // Sets Done without assigning the caller's string, which is what makes this a cancel. With
  // EditEscAllowed off, the edit goes on.
  void Esc_Key() {
    if (EditEscAllowed)
      Done = true;
    else
      Beep();
  }

  void Typed_Key(std::uint8_t key, std::string& s) {
    if (key == console::KeyBackspace) {
      // Steps back first, then deletes under the cursor: in "abc" with the cursor at 4 it moves to
      // 3 and removes the c.
      if (Cursor >= 2) {
        --Cursor;
        Delete_At_Cursor();
      }
    } else if (key == console::KeyEnter) {
      Done = true;
      s = Work;
    } else if (key == console::KeyEsc) {
      Esc_Key();
    } else if (key < 32) {
      // Control characters without a meaning here are ignored.
    } else if (key == 'Y' || key == 'N') {
      if (Mode >= ModeText && Mode <= ModeLetters) {
        Put(key, false);
        if (Mode == ModeYesNo) {
          Done = true;
          s = Work;
        }
      } else {
        Beep();
      }
    } else if (Accepts(key)) {
      Put(key, true);
    } else {
      Beep();
    }
  }
};

}  // namespace

std::uint8_t EditPadChar = 250;
bool EditEscAllowed = true;
bool EditBeepOn = true;
bool EditInsertStart = false;
bool EditCursorHome = false;
bool EditClearFirst = false;
bool EditNumbersRight = false;
EditKeySet EditEndKeys = Start_End_Keys();
std::uint8_t EditFore = 0, EditBack = 7;
std::uint8_t PromptFore = 15, PromptBack = 0;
std::uint8_t PromptBoxFore = 15, PromptBoxBack = 0;
std::uint8_t LastEditKey = 0;

void Init_Line_Editor() {
  EditPadChar = 250;
  EditEscAllowed = true;
  EditBeepOn = true;
  EditInsertStart = false;
  EditCursorHome = false;
  EditClearFirst = false;
  EditNumbersRight = false;
  EditEndKeys = Start_End_Keys();
  EditFore = 0;
  EditBack = 7;
  PromptFore = 15;
  PromptBack = 0;
  PromptBoxFore = 15;
  PromptBoxBack = 0;
  LastEditKey = 0;
}

void Edit_Line(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::uint8_t fore, std::uint8_t back,
               std::uint8_t mode, std::string& s, std::size_t maxLength) {
  Edit edit;
  // Callers keep the width in 1..80; a value outside still gives a field on the row.
  edit.Width = std::clamp<std::uint8_t>(width, 1, console::ScreenColumns);
  // Width 40 with maxLength 0 gives 40, a fixed field; a maxLength of 255 gives a scrolling one,
  // up to MaxStringLength.
  edit.Capacity = std::min(std::max<std::size_t>(edit.Width, maxLength), console::MaxStringLength);
  edit.Work = s.substr(0, edit.Capacity);
  if (x < 1 || x > console::ScreenColumns) x = 1;
  // Moves a field that would run off the right edge to the left: on 80 columns, x 75 with Width 10
  // becomes 71.
  if (x + edit.Width - 1 > console::ScreenColumns)
    x = static_cast<std::uint8_t>(console::ScreenColumns + 1 - edit.Width);
  if (y < 1 || y > LastFieldRow) y = 1;
  edit.X = x;
  edit.Y = y;
  edit.Attr = console::Make_Attr(fore, back);
  if (EditCursorHome)
    edit.Cursor = 1;
  else
    edit.Cursor = edit.Work.size() < edit.Capacity ? edit.Work.size() + 1 : edit.Work.size();
  edit.Insert = EditInsertStart;
  edit.Hidden = mode == ModeHidden;
  // Hidden text is edited like plain text; only Shown treats it differently.
  edit.Mode = edit.Hidden ? static_cast<std::uint8_t>(ModeText) : mode;

  std::uint8_t oldCol = 0, oldRow = 0, oldTop = 0, oldBottom = 0;
  console::Get_Cursor(oldCol, oldRow, oldTop, oldBottom);
  edit.Set_Shape();
  edit.Draw();
  edit.FirstKey = true;

  std::uint8_t key = 0;
  while (!edit.Done) {
    key = console::Read_Key();
    if (edit.Mode == ModeUpper || edit.Mode == ModeYesNo) key = Upper_Key(key);
    // End keys are tested before the mode sees them, so they finish the edit in every mode. Esc in
    // this set cancels even when EditEscAllowed is off.
    if (EditEndKeys.test(key)) {
      edit.Done = true;
      if (key != console::KeyEsc) s = edit.Work;
    } else if (console::LastKeyExtended) {
      edit.Extended_Key(key, s);
    } else {
      edit.Typed_Key(key, s);
    }
    // Any key uses up the first-key state, so moving the cursor first keeps the old text from
    // being cleared.
    edit.FirstKey = false;
    if (!edit.Done) edit.Draw();
  }

  LastEditKey = key;
  edit.Draw_Final(s);
  console::Set_Cursor_Pos(oldCol, oldRow);
  console::Set_Cursor_Shape(oldTop, oldBottom);
}

void Draw_Prompt(std::uint8_t& x, std::uint8_t& y, std::uint8_t box, std::string_view prompt, std::uint8_t width) {
  prompt = prompt.substr(0, console::MaxWriteLength);
  const bool boxed = box > 0;
  // A box needs the row above the field, so a boxed field on row 1 is moved to row 2.
  const int topRow = y - (boxed ? 1 : 0);
  if (topRow < 1 || topRow > console::ScreenRows) y = 2;
  if (x == 0) x = 2;

  enum { OnFieldLine, OnTopLine, OnBottomLine } place = OnFieldLine;
  // A leading '^' puts the prompt on the box's top line and '_' on its bottom line. The mark is
  // dropped, but a prompt of just that one character is shown as it is.
  if (boxed && prompt.size() > 1 && (prompt[0] == '^' || prompt[0] == '_')) {
    place = prompt[0] == '^' ? OnTopLine : OnBottomLine;
    prompt.remove_prefix(1);
  }
  const int length = static_cast<int>(prompt.size());
  // Counts the columns from the left frame to just before the right one. Width 10 with a
  // 5-character prompt gives 16: at x 2 the frame stands in columns 2 and 18, the prompt in 3 to 7
  // and the field in 8 to 17.
  const int inner = place == OnFieldLine ? width + length + 1 : std::max(length, static_cast<int>(width)) + 1;
  int left = x;
  if (left + inner - 1 > console::ScreenColumns) left = std::max(1, console::ScreenColumns + 1 - inner);

  if (boxed) console::Draw_Box(left, y - 1, left + inner, y + 1, PromptBoxFore, PromptBoxBack, box);
  if (!prompt.empty()) {
    const std::uint8_t attr = console::Make_Attr(PromptFore, PromptBack);
    if (place == OnTopLine)
      console::Put_Text(left + 1, y - 1, attr, prompt);
    else if (place == OnBottomLine)
      console::Put_Text(left + inner - length, y + 1, attr, prompt);
    else
      console::Put_Text(boxed ? left + 1 : left, y, attr, prompt);
  }
  if (place != OnFieldLine)
    x = static_cast<std::uint8_t>(left + 1);
  else
    x = static_cast<std::uint8_t>(left + length + (boxed ? 1 : 0));
}

void Ask_Upper(std::uint8_t x, std::uint8_t y, std::uint8_t width, std::string_view prompt, std::uint8_t box,
               std::string& s, bool upper, std::size_t maxLength) {
  std::string value = upper ? console::Upper_Text(s) : s;
  // Stored before the edit starts, so a cancel also leaves the upper-cased and shortened text.
  s = value.substr(0, std::max(console::MaxWriteLength, maxLength));
  // Moves the local x and y from the prompt's place to the field's start, which Edit_Line needs
  // next.
  Draw_Prompt(x, y, box, prompt, width);
  Edit_Line(x, y, width, EditFore, EditBack, upper ? ModeUpper : ModeText, s, maxLength);
}

}  // namespace ui
