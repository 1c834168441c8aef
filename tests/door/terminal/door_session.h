// One door session replayed as the door makes its calls: start-up, an ANSI welcome screen,
// the grid of 30 files, the menu bar, tagging with 40 cursor moves and every file untagged
// and tagged again, the information panel, and the download screen. Used to compare what
// different encoders send for the same session and what the caller ends up seeing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "door/terminal/markup.h"
#include "doorkit/doorkit.h"

namespace door_test {

// A welcome screen as sysops draw them: colours, box characters, positioned text.
inline std::string WelcomeScreen() {
  // Each use of esc starts a new control sequence, so the strings after it hold just the
  // parameters and the final letter.
  const std::string esc = "\x1b[";
  std::string screen = esc + "0m" + esc + "2J" + esc + "1;34m";
  screen += "\xC9" + std::string(76, '\xCD') + "\xBB\r\n";
  // The sides of the box are drawn by jumping 76 columns to the right instead of writing spaces,
  // which works because the screen was cleared just before.
  for (int row = 0; row < 7; ++row) screen += "\xBA" + esc + "76C" + "\xBA\r\n";
  screen += "\xC8" + std::string(76, '\xCD') + "\xBC\r\n";
  screen += esc + "3;28H" + esc + "1;33m" + "Q U E U E D   F I L E S";
  screen += esc + "5;20H" + esc + "0;36m" + "The sysop has put files aside for you.";
  screen += esc + "6;20H" + "Tag what you want and choose " + esc + "1;37mDownload" + esc + "0;36m.";
  screen += esc + "8;30H" + esc + "5;31m" + "\xFE" + esc + "0;35m enjoy the files " + esc + "5;31m\xFE" + esc + "0m";
  return screen;
}

struct Pair {
  int Foreground, Background;
};

// Replays the calls in a fixed order and reads no real keys. It keeps a reference to the driver,
// which must outlive it, and tracks the tags itself, because case and colour of each name depend
// on them.
class DoorSession {
 public:
  explicit DoorSession(doorkit::OutputDriver& out) : Out_(out) {
    for (int slot = 1; slot <= 30; ++slot) {
      Names_.push_back((slot % 3 == 0 ? "archive" : "file") + std::to_string(slot) + (slot % 2 ? ".zip" : ".txt"));
      Tagged_.push_back(true);
    }
  }

  void Run() {
    Out_.ClearScreen();  // the kit's start-up
    SetColors({7, 0});
    Out_.ClearScreen();
    SetColors({7, 0});
    Out_.ClearScreen();
    SetColors({12, 0});
    Out_.Write(WelcomeScreen());
    DrawFileGrid();

    MenuBar({Right, Enter});
    TagFiles();
    DrawFileGrid();

    MenuBar({Right, Right, Enter});
    ShowFileInfo();

    MenuBar({Enter});
    StartDownload();
  }

 private:
  enum Key { Left, Right, Up, Down, Space, Enter };

  const Pair TextColor{7, 0}, MenuBarColor{15, 1}, TaggedNameColor{14, 0}, NormalNameColor{3, 0};

  void SetColors(Pair pair) {
    Out_.SetForeground(pair.Foreground);
    Out_.SetBackground(pair.Background);
  }

  // The name is padded before MarkupLiteral runs, so the 12 counts characters as shown and not any
  // added to protect back-quotes. Longer names are not cut: archive21.zip has 13 characters and
  // still fits the 16 columns of a cell.
  std::string DisplayText(int slot) const {
    std::string name = Names_[slot - 1];
    if (name.size() < 12) name.resize(12, ' ');
    for (char& ch : name) {
      if (Tagged_[slot - 1] && ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    }
    return door::MarkupLiteral(name);
  }

  // Ten slots go down each column. Slot 21 gives 20 / 10 = 2 and 20 % 10 = 0, so column 19 + 32 =
  // 51 and row 12.
  void GoToCell(int slot) { Out_.GoTo(19 + 16 * ((slot - 1) / 10), (slot - 1) % 10 + 12); }

  void DrawCell(int slot, Pair colours) {
    GoToCell(slot);
    SetColors(colours);
    Out_.Write(DisplayText(slot));
  }

  Pair OwnColours(int slot) const { return Tagged_[slot - 1] ? TaggedNameColor : NormalNameColor; }

  void DrawFileGrid() {
    for (int slot = 1; slot <= 30; ++slot) DrawCell(slot, OwnColours(slot));
  }

  void MenuBar(const std::vector<Key>& keys) {
    static const char* const items[] = {"Download", "Tag/Untag", "Files Info", "Exit"};
    static const int columns[] = {24, 35, 46, 59};
    Out_.GoTo(1, 23);
    SetColors({7, 0});
    Out_.ClearToEndOfLine();
    SetColors(TextColor);
    for (int i = 0; i < 4; ++i) {
      Out_.GoTo(columns[i], 23);
      Out_.Write(items[i]);
    }
    // Each pass draws the state before its key is applied. With Right and Enter, the first pass
    // highlights Download and moves to item 1; the second highlights Tag/Untag and puts Download
    // back into the text colour.
    int selected = 0;
    int previous = 0;
    for (const Key key : keys) {
      Out_.GoTo(columns[selected], 23);
      SetColors(MenuBarColor);
      Out_.Write(items[selected]);
      if (previous != selected) {
        Out_.GoTo(columns[previous], 23);
        SetColors(TextColor);
        Out_.Write(items[previous]);
      }
      Out_.GoTo(columns[selected], 23);
      previous = selected;
      if (key == Left && selected > 0) --selected;
      if (key == Right && selected < 3) ++selected;
    }
  }

  void TagFiles() {
    Out_.GoTo(1, 23);
    Out_.ClearToEndOfLine();
    Out_.Write("`c:`a7:[`a15:Arrow Keys`a7:] Move  [`a15:SPACE`a7:] Tag or Untag  [`a15:ESC`a7:] Accept  "
               "`a15:TAGGED `a15:untagged");
    DrawFileGrid();
    std::vector<Key> keys;
    const std::string moves = "DDDDDDDDDRRUUUUUUUUULLDDDDDRDDDDRUUUUUUL";  // 40 moves
    for (const char m : moves) keys.push_back(m == 'D' ? Down : m == 'U' ? Up : m == 'L' ? Left : Right);
    keys.push_back(Up);
    // Each Space moves on by one slot in a ring of 30, so 60 of them flip every tag twice wherever
    // the moves ended, and all files are tagged again for the download.
    for (int i = 0; i < 60; ++i) keys.push_back(Space);  // every file untagged, then tagged again
    int row = 1, column = 1, previousRow = 1, previousColumn = 1;
    // Turns row and column, both from 1, into the slot number: row 2 in column 3 is 2 + 20 = 22.
    const auto slotOf = [](int r, int c) { return r + 10 * (c - 1); };
    for (const Key key : keys) {
      DrawCell(slotOf(row, column), MenuBarColor);
      // The cell just left is still highlighted and goes back to the colours of its tag. On the
      // first pass, and when a key did not move the cursor, there is nothing to put back.
      if (row != previousRow || column != previousColumn) {
        DrawCell(slotOf(previousRow, previousColumn), OwnColours(slotOf(previousRow, previousColumn)));
      }
      GoToCell(slotOf(row, column));
      previousRow = row;
      previousColumn = column;
      switch (key) {
        case Down:
          if (row < 10) ++row;
          break;
        case Up:
          if (row > 1) --row;
          break;
        case Left:
          if (column > 1) --column;
          break;
        case Right:
          if (column < 3) ++column;
          break;
        case Space: {
          // The slot is worked out before row and column advance, so the tag that flips is the one
          // under the cursor. The cell is redrawn at once in its new case and colour.
          const int slot = slotOf(row, column);
          GoToCell(slot);
          Tagged_[slot - 1] = !Tagged_[slot - 1];
          SetColors(OwnColours(slot));
          Out_.Write(DisplayText(slot));
          if (row < 10) {
            ++row;
          } else {
            row = 1;
            // All three columns are full with 30 files, so the step after (10,3) can go straight
            // to (1,1) without looking at the file count.
            column = column < 3 ? column + 1 : 1;
          }
          break;
        }
        default:
          break;
      }
    }
  }

  void ClearBand() {
    SetColors({7, 0});
    // Rows 12 to 21 hold the grid and row 11 lies above it, so whoever clears the band has to draw
    // the grid again.
    for (int row = 11; row <= 21; ++row) {
      Out_.GoTo(1, row);
      Out_.ClearToEndOfLine();
    }
  }

  void ShowFileInfo() {
    ClearBand();
    Out_.GoTo(1, 12);
    Out_.WriteLine("`c:`a11:FILE INFORMATION");
    Out_.WriteLine("");
    Out_.WriteLine("`c:`a7:Files for you: `a15:30");
    Out_.WriteLine("`c:`a7:Total size: `a15:48213771 `a7:bytes.");
    Out_.WriteLine("`c:`a7:Est. Download time: `a15:8`a7: minutes.");
    Out_.WriteLine("");
    Out_.WriteLine("`c:`a14:PRESS ANY KEY");
    ClearBand();
    DrawFileGrid();
  }

  void StartDownload() {
    // Saved before SetColors changes it and put back as the last step, so the message leaves no
    // colour behind.
    const std::uint8_t saved = Out_.Attribute();
    Out_.GoTo(1, 23);
    SetColors({7, 0});
    Out_.ClearToEndOfLine();
    Out_.Write("`c:`a7:YOU ARE LEECHING `a15:30`a7: FILES! (2 sec wait)");
    Out_.GoTo(1, 11);
    Out_.RestoreAttribute(saved);
  }

  doorkit::OutputDriver& Out_;
  std::vector<std::string> Names_;
  std::vector<bool> Tagged_;
};

}  // namespace door_test
