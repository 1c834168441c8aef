/*
 * Checks how the program starts and ends. End_Program runs inside EXPECT_EXIT, in a child process,
 * so Report_Page writes what it finds to stderr, where the pattern checks the text and its order.
 * The other tests first disturb the state or the page, so a reset that does nothing fails.
 */
#include <cstdio>
#include <string>

#include "tests/ui/ui_fixture.h"
#include "ui/framework.h"

namespace ui {
namespace {

using FrameworkTest = UiTest;

void Report_Page() {
  const platform::TextPage& page = console::Screen_Page();
  // Row 1 and its first cell stand for the whole page.
  const bool cleared = page.Row_Text(1) == std::string(80, ' ') && page.At(1, 1).Attr == 7;
  std::fprintf(stderr, "page %s, cursor %d %d\n", cleared ? "cleared" : "left", page.CursorStart, page.CursorEnd);
}

TEST_F(FrameworkTest, EndProgramClearsThePageThenRunsTheEndProcedureThenGivesTheReason) {
  EXPECT_EXIT(
      {
        Paint_Pattern();
        Set_End_Procedure(Report_Page);
        End_Program(10, "Screen save stack overflow");
      },
      ::testing::ExitedWithCode(10), "^page cleared, cursor 6 7\ngivromgr: Screen save stack overflow\n$");
  // The end procedure was set in the child process alone, so nothing is printed here.
  EXPECT_EXIT(End_Program(0), ::testing::ExitedWithCode(0), "^$");
}

TEST_F(FrameworkTest, StartUpEmptiesTheStackAndTheMenu) {
  Push_Screen();
  MenuTree[1].Title = "Main";
  MenuState.CurrentBar = 2;
  MenuState.RememberedItem[3] = 4;
  SaveStack.MemoryLimit = 3;

  Start_Framework();

  // Depth 1 is the empty stack, and its slot 1 holds no screen.
  EXPECT_EQ(SaveStack.Depth, 1);
  EXPECT_EQ(SaveStack.MemoryLimit, 10);
  EXPECT_FALSE(SaveStack.Slots[1].Screen);
  EXPECT_TRUE(MenuTree[1].Title.empty());
  EXPECT_EQ(MenuState.CurrentBar, 1);
  EXPECT_EQ(MenuState.TitleColumn[1], 2);
  for (int bar = 1; bar <= MenuBarCount; ++bar) EXPECT_EQ(MenuState.RememberedItem[bar], 1) << bar;
}

TEST_F(FrameworkTest, ExitHandlerLeavesABlankPageAndTheCursor) {
  Paint_Pattern();
  Set_Colors(14, 1);
  Run_Exit_Handler();
  for (const platform::TextCell& cell : Snapshot()) {
    ASSERT_EQ(cell.Char, ' ');
    ASSERT_EQ(cell.Attr, 7);
  }
  EXPECT_FALSE(Page().Cursor_Hidden());
  EXPECT_EQ(Current_Color(), 7);
}

}  // namespace
}  // namespace ui
