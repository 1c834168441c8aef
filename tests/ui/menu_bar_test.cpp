/*
 * Drives the menu with queued keys over a patterned page. Menu_Bar_Select returns the chosen bar,
 * and Menu_Pull_Down then works in that bar's items, runs actions and moves sideways until Esc.
 * Both share MenuState, which keeps the current bar and the item last used in each bar, and both
 * must return with the save stack at depth 1 and the page as they found it. What was visible
 * during a call is therefore read from the device's last shown page, not from Page().
 */
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/bios_keys.h"
#include "tests/ui/ui_fixture.h"
#include "ui/menu_bar.h"

namespace ui {
namespace {

// What the test actions saw when they ran.
struct ActionCall {
  int Depth;
  int RememberedItem;
};
// Global because the menu calls its actions without arguments. It outlives a test, so SetUp clears
// it.
std::vector<ActionCall> Calls;

void Record_Files_Action() {
  // Copied at the moment of the call, since the depth has dropped again by the time the test can
  // look. Index 2 fits because only the items of Files use this action.
  Calls.push_back({SaveStack.Depth, MenuState.RememberedItem[2]});
  // An action's own drawing; the menu's pop takes it away.
  Open_Window(20, 6, 60, 12, 11, 0, 7, 0, "!Action", 15, 0);
}

void Nothing() {}

class MenuBarTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Calls.clear();
    const char* titles[] = {"Main", "Files", "Configure"};
    const std::vector<std::vector<const char*>> items = {
        {"About", "Quit"},
        {"Add Files", "Remove Files"},
        {"ANSi Path", "DSZ Path", "Text Color", "Normal Filename Color", "Tagged Filename Color", "Menubar Color"},
    };
    for (int bar = 1; bar <= 3; ++bar) {
      MenuTree[bar].Title = titles[bar - 1];
      MenuTree[bar].Hint = std::string("bar ") + titles[bar - 1];
      int j = 0;
      for (const char* text : items[static_cast<std::size_t>(bar - 1)]) {
        // Raised before use because items, like bars, are numbered from 1.
        ++j;
        MenuTree[bar].Items[j] = {text, bar == 2 ? Record_Files_Action : Nothing, std::string("hint ") + text};
      }
    }
    // Must follow the loop: the columns are worked out from the lengths of the titles.
    Place_Bar_Titles();
    // On a patterned page, a cell that was wrongly changed or not restored shows up in a
    // comparison; on a blank page it could pass.
    Paint_Pattern();
  }

  void Keys(std::initializer_list<platform::BiosKey> keys) { test_support::Queue_Keys(device_, keys); }

  // The highlighted item of the last shown pull-down of Bar, as shown.
  std::string Selected_Item(int bar) const {
    const platform::TextPage& shown = device_.Shown_Page();
    // The frame's left side stands in the title's column, so the item text starts one further
    // right.
    const int x = MenuState.TitleColumn[bar] + 1;
    for (int y = 3; y <= 22; ++y) {
      std::string text;
      // The highlight spans the full inner width, so the result includes the blanks after the
      // item, as in "Quit ". With no highlighted row the function returns an empty string.
      for (int column = x; column <= 80 && shown.At(column, y).Attr == Attr(1, 7); ++column)
        text += static_cast<char>(shown.At(column, y).Char);
      if (!text.empty()) return text;
    }
    return "";
  }

  // Steps run one by one whenever the menu waits with the script used up: each looks at
  // what is shown and queues the next keys.
  void At_Waits(std::vector<std::function<void()>> steps) {
    // Kept in the fixture because the device calls back long after this function has returned.
    steps_ = std::move(steps);
    next_ = 0;
    device_.On_Script_Exhausted([this] {
      if (next_ >= steps_.size()) {
        ADD_FAILURE() << "the menu waits for more keys than the test gives";
        // A recorded failure alone would go back to a menu still waiting for a key, so the run is
        // stopped here.
        std::abort();
      }
      steps_[next_++]();
    });
  }

  std::vector<std::function<void()>> steps_;
  std::size_t next_ = 0;
};

using test_support::Down;
using test_support::Enter;
using test_support::Esc;
using test_support::Left;
using test_support::Right;
using test_support::Up;

TEST_F(MenuBarTest, TitlesStandWhereTheirLengthsPutThem) {
  // Two columns separate the titles: Main starts at 2 and has 4 letters, so Files starts at 2 + 4
  // + 2 = 8 and Configure at 8 + 5 + 2 = 15.
  EXPECT_EQ(MenuState.TitleColumn[1], 2);
  EXPECT_EQ(MenuState.TitleColumn[2], 8);
  EXPECT_EQ(MenuState.TitleColumn[3], 15);

  const auto before = Snapshot();
  Draw_Menu_Bar();
  EXPECT_EQ(Text(1, 2, 5), "Main");
  EXPECT_EQ(Text(1, 8, 12), "Files");
  EXPECT_EQ(Text(1, 15, 23), "Configure");
  for (int x = 1; x <= 80; ++x) {
    const bool title = (x >= 2 && x <= 5) || (x >= 8 && x <= 12) || (x >= 15 && x <= 23);
    // The snapshot counts cells from 0 and columns count from 1, hence x - 1. Cells between the
    // titles must keep the pattern, as the bar draws only its titles.
    EXPECT_EQ(At(x, 1).Attr, title ? Attr(7, 0) : before[static_cast<std::size_t>(x - 1)].Attr) << x;
    if (!title) {
      EXPECT_EQ(At(x, 1).Char, before[static_cast<std::size_t>(x - 1)].Char) << x;
    }
  }
}

TEST_F(MenuBarTest, PullDownWindowFitsItsLongestItem) {
  int width = 0, count = 0;
  Open_Pull_Down(3, width, count);
  // The longest item, "Normal Filename Color", has 21 characters. With the left side at column 15
  // the right side is at 15 + 21 + 1 = 37; six items fill rows 3 to 8 and the frame closes on row
  // 9.
  EXPECT_EQ(width, 21);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(At(15, 2).Char, 213);
  EXPECT_EQ(At(37, 2).Char, 184);
  EXPECT_EQ(At(15, 9).Char, 212);
  EXPECT_EQ(At(37, 9).Char, 190);
  EXPECT_EQ(At(15, 2).Attr, Attr(11, 0));
  EXPECT_EQ(Text(3, 16, 36), "ANSi Path            ");
  EXPECT_EQ(Text(8, 16, 36), "Menubar Color        ");
  EXPECT_EQ(At(16, 3).Attr, Attr(7, 0));
  EXPECT_EQ(Text(1, 15, 23), "Configure");
  // The open bar's title is highlighted while the others keep their plain colours.
  EXPECT_EQ(At(15, 1).Attr, Attr(1, 3));
  EXPECT_EQ(At(8, 1).Attr, Attr(7, 0));
}

TEST_F(MenuBarTest, BarSelectionWrapsIgnoresEscAndLettersAndOpensWithEnterOrDown) {
  const struct {
    const char* Name;
    std::vector<platform::BiosKey> Keys;
    int Bar;
  } cases[] = {
      {"Enter", {Enter}, 1},
      {"Down like Enter", {Right, Down}, 2},
      {"Left wraps to the last", {Left, Enter}, 3},
      {"Right wraps to the first", {Left, Right, Enter}, 1},
      // 'M' and 'P' are the scan codes of Right and Down, but typed they are letters.
      {"Esc, letters and Up are ignored", {Esc, {'a', 0}, {'M', 0}, {'P', 0}, Up, Right, Right, Enter}, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each row leaves its own choice behind as the current bar, which would shift the start of the
    // next one.
    MenuState.CurrentBar = 1;
    // The bar stays drawn in its plain colours; everything else is as before.
    Draw_Menu_Bar();
    const auto expected = Snapshot();
    test_support::Queue_Keys(device_, c.Keys);

    EXPECT_EQ(Menu_Bar_Select(), c.Bar);

    EXPECT_EQ(MenuState.CurrentBar, c.Bar);
    EXPECT_EQ(SaveStack.Depth, 1);
    EXPECT_TRUE(device_.Script_Empty());
    // Highlight and hint line must be gone again when the call returns.
    EXPECT_TRUE(Same_Cells(expected, Snapshot()));
    const platform::TextPage& shown = device_.Shown_Page();
    for (int bar = 1; bar <= 3; ++bar)
      EXPECT_EQ(shown.At(MenuState.TitleColumn[bar], 1).Attr, bar == c.Bar ? Attr(1, 3) : Attr(7, 0)) << bar;
    EXPECT_EQ(Shown_Text(shown, 25, 2, 80), Pad_Right(MenuTree[c.Bar].Hint, 79));
  }
}

TEST_F(MenuBarTest, BarSelectionStartsAtTheCurrentBar) {
  MenuState.CurrentBar = 3;
  Keys({Right, Enter});
  // Right from bar 3 wraps to 1; a selection that ignored CurrentBar would start at 1 and give 2.
  EXPECT_EQ(Menu_Bar_Select(), 1);
}

TEST_F(MenuBarTest, PullDownWrapsBothWaysAndShowsTheSelectedItemsHint) {
  // Typed, the letters of the arrows' scan codes are no arrows.
  Keys({{'H', 0}, {'P', 0}, {'K', 0}, {'M', 0}, Up});
  At_Waits({[this] {
              // The typed letters move nothing, so the single Up goes from item 1 round to the
              // last one, item 6.
              EXPECT_EQ(Selected_Item(3), "Menubar Color        ");
              EXPECT_EQ(Shown_Text(device_.Shown_Page(), 25, 2, 80), Pad_Right("hint Menubar Color", 79));
              EXPECT_EQ(device_.Shown_Page().At(16, 3).Attr, Attr(7, 0));
              Keys({Down});
            },
            [this] {
              EXPECT_EQ(Selected_Item(3), "ANSi Path            ");
              Keys({Esc});
            }});

  Draw_Menu_Bar();
  const auto expected = Snapshot();
  Menu_Pull_Down(3);

  // The item under the highlight at Esc is the one remembered, here the first after wrapping down
  // from the last.
  EXPECT_EQ(MenuState.RememberedItem[3], 1);
  EXPECT_EQ(SaveStack.Depth, 1);
  EXPECT_TRUE(Same_Cells(expected, Snapshot()));
}

TEST_F(MenuBarTest, PullDownReopensAtTheItemLeftWithEscOrBySideways) {
  Keys({Down, Esc});
  Menu_Pull_Down(3);
  EXPECT_EQ(MenuState.RememberedItem[3], 2);

  // Reopened: DSZ Path is selected; down to Text Color, then over to Main and Files (wrapping
  // on the right) and back.
  Keys({Down, Right, Down, Right, Left, Left, Esc});
  Menu_Pull_Down(3);
  // Text Color is item 3. In Main, Down reached item 2 before Right went on to Files, which was
  // left at its first item; two times Left then led back to Configure. Each bar thus keeps its own
  // place.
  EXPECT_EQ(MenuState.RememberedItem[3], 3);
  EXPECT_EQ(MenuState.RememberedItem[1], 2);
  EXPECT_EQ(MenuState.RememberedItem[2], 1);
  EXPECT_EQ(MenuState.CurrentBar, 3);
  EXPECT_EQ(SaveStack.Depth, 1);

  Keys({Esc});
  Menu_Pull_Down(3);
  EXPECT_EQ(Selected_Item(3), "Text Color           ");
  Keys({Esc});
  Menu_Pull_Down(1);
  EXPECT_EQ(Selected_Item(1), "Quit ");
}

TEST_F(MenuBarTest, SidewaysMovesTheCurrentBarAndOpensTheNeighbour) {
  Keys({Left, Esc});
  Menu_Pull_Down(1);
  // Left from the first bar wraps to the last, and CurrentBar keeps that bar after Esc.
  EXPECT_EQ(MenuState.CurrentBar, 3);
  const platform::TextPage& shown = device_.Shown_Page();
  EXPECT_EQ(shown.At(15, 1).Attr, Attr(1, 3));
  EXPECT_EQ(shown.At(2, 1).Attr, Attr(7, 0));
  EXPECT_EQ(shown.At(16, 3).Char, 'A');  // Configure's pull-down ...
  // Page() is restored by now, so its cell holds the pattern; an equal cell on the shown page
  // proves that Main's window was closed before Configure's opened.
  EXPECT_EQ(shown.At(3, 3).Char, Page().At(3, 3).Char);  // ... and Main's gone
}

TEST_F(MenuBarTest, ActionRunsOverTwoSavesWithItsItemRememberedAndLeavesThePullDownOpen) {
  Keys({Down, Enter});
  At_Waits({[this] {
    // Back in the pull-down after the action: its window is gone, the item still selected.
    EXPECT_EQ(Selected_Item(2), "Remove Files");
    EXPECT_NE(Shown_Text(device_.Shown_Page(), 6, 22, 28), " Action");
    Keys({Esc});
  }});
  Menu_Pull_Down(2);

  ASSERT_EQ(Calls.size(), 1u);
  // The empty stack counts 1, the pull-down's save makes 2 and the save made for the action makes
  // 3. The second save lets the menu remove whatever the action draws.
  EXPECT_EQ(Calls[0].Depth, 3);
  // The item is remembered before its action runs, not only when the pull-down closes.
  EXPECT_EQ(Calls[0].RememberedItem, 2);
  EXPECT_EQ(SaveStack.Depth, 1);
}

TEST_F(MenuBarTest, ThousandRoundsLeaveTheSaveStackAsItWas) {
  Draw_Menu_Bar();
  const auto expected = Snapshot();
  for (int round = 0; round < 1000; ++round) {
    // Left and Right in the pull-down cancel out, so each round ends on the bar it chose and Right
    // moves on by one: Files, Configure, Main, and again. Files comes in rounds 0, 3 and so on to
    // 999, which makes 334 calls.
    Keys({Right, Enter});
    const int bar = Menu_Bar_Select();
    Keys({Down, Enter, Left, Right, Up, Esc});
    Menu_Pull_Down(bar);
    ASSERT_EQ(SaveStack.Depth, 1) << round;
  }
  EXPECT_EQ(Calls.size(), 334u);  // every third round is on Files
  EXPECT_TRUE(Same_Cells(expected, Snapshot()));
  // The rounds must not leave files behind in the program folder either.
  for (const auto& entry : std::filesystem::directory_iterator(Program_Folder()))
    EXPECT_EQ(entry.path().filename(), "givromgr");
}

}  // namespace
}  // namespace ui
