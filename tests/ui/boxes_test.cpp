/*
 * Drives the message, error and yes/no boxes on a headless device and checks the cells they draw.
 * Keys are queued before the call, since the box reads them before it returns. Afterwards two
 * pages are compared: Snapshot must match the page painted beforehand, while the device's
 * Shown_Page still holds the box as it was displayed. The last test checks the upper-case mapping
 * without any screen.
 */
#include <string>

#include "tests/support/bios_keys.h"
#include "tests/ui/ui_fixture.h"
#include "ui/boxes.h"

namespace ui {
namespace {

using BoxesTest = UiTest;

TEST_F(BoxesTest, MessageBoxIsCentredByItsTextAndLeavesNoTrace) {
  Paint_Pattern();
  const auto before = Snapshot();
  device_.Queue_Scan(59);  // one extended key, taken whole
  // The x queued behind the extended key must still be there at the end, which proves that the box
  // takes one key and not one byte.
  device_.Queue_Char('x');

  Message_Box("No files in data file");

  EXPECT_TRUE(Same_Cells(before, Snapshot()));
  EXPECT_EQ(SaveStack.Depth, 1);

  const platform::TextPage& shown = device_.Shown_Page();
  // The text and its added " - Press any key" are 21 + 16 = 37 characters, so they fill columns 23
  // to 59 and the frame stands on 22 and 60.
  EXPECT_EQ(Shown_Text(shown, 11, 22, 22), "\xD5");
  EXPECT_EQ(Shown_Text(shown, 11, 60, 60), "\xB8");
  EXPECT_EQ(Shown_Text(shown, 15, 22, 22), "\xD4");
  EXPECT_EQ(Shown_Text(shown, 15, 60, 60), "\xBE");
  EXPECT_EQ(Shown_Text(shown, 11, 23, 59), std::string(37, '\xCD'));  // no title
  EXPECT_EQ(Shown_Text(shown, 13, 23, 59), "No files in data file - Press any key");
  EXPECT_EQ(Shown_Text(shown, 12, 23, 59), std::string(37, ' '));
  EXPECT_EQ(Shown_Text(shown, 14, 23, 59), std::string(37, ' '));
  EXPECT_EQ(shown.At(22, 13).Attr, Attr(12, 4));
  EXPECT_EQ(shown.At(23, 13).Attr, Attr(14, 4));
  EXPECT_EQ(shown.At(59, 13).Attr, Attr(14, 4));
  // Snapshot cells run row by row from 0 while At counts from 1: column 21 of row 13 is 12 * 80 +
  // 20 = 980. The cells just outside the frame keep the painted pattern.
  EXPECT_EQ(shown.At(21, 13).Char, before[12 * 80 + 20].Char);
  EXPECT_EQ(shown.At(61, 11).Char, before[10 * 80 + 60].Char);
  // The hint line is cleared while the box is up.
  EXPECT_EQ(Shown_Text(shown, 25, 2, 80), std::string(79, ' '));
  EXPECT_EQ(shown.At(2, 25).Attr, 7);

  EXPECT_EQ(Read_Char(), 'x');
}

TEST_F(BoxesTest, ErrorBoxShowsItsTitleTwoColumnsIn) {
  Paint_Pattern();
  const auto before = Snapshot();
  device_.Queue_Char(' ');

  Error_Box("Can't create datafile");

  EXPECT_TRUE(Same_Cells(before, Snapshot()));
  const platform::TextPage& shown = device_.Shown_Page();
  // From the corner on 22 and one line cell on 23, the title with its two spaces takes columns 24
  // to 30, and the line goes on from 31.
  EXPECT_EQ(Shown_Text(shown, 11, 22, 32), "\xD5\xCD ERROR \xCD\xCD");
  EXPECT_EQ(shown.At(24, 11).Attr, Attr(15, 4));
  EXPECT_EQ(shown.At(30, 11).Attr, Attr(15, 4));
  EXPECT_EQ(Shown_Text(shown, 13, 23, 59), "Can't create datafile - Press any key");
}

// A title longer than the top line keeps its end, between the corner's neighbour and the
// frame's last cell.
TEST_F(BoxesTest, MessageBoxTitleTooLongForTheTopLineKeepsItsEnd) {
  const std::string text = "New config file created, configure first";  // the line is 56 wide
  const std::string folder = "/srv/bbs/nodes/the-first-node-of-this-system/doors/givro";
  for (const std::string& title : {std::string("Folder /srv/bbs/givro"), "Folder " + folder}) {
    SCOPED_TRACE(title);
    device_.Queue_Char(' ');
    // The leading ! is not shown; the title appears with a space on each side.
    Message_Box(text, "!" + title);
    const std::string top = Shown_Text(device_.Shown_Page(), 11, 12, 69);
    // Of the 58 cells from 12 to 69, two are corners, one the line cell and two spaces, leaving 53
    // for the title. The 21-character title is followed by 32 line cells; the 63-character one
    // becomes the mark and its last 52 characters.
    const std::string shown = title.size() <= 53 ? title : "\xAE" + title.substr(title.size() - 52);
    EXPECT_EQ(top, "\xD5\xCD " + shown + " " + std::string(53 - shown.size(), '\xCD') + "\xB8") << top;
  }
}

TEST_F(BoxesTest, YesNoBoxTakesOnlyYAndNInEitherCase) {
  const struct {
    const char* Name;
    std::vector<platform::BiosKey> Keys;
    bool Yes;
  } cases[] = {
      {"y", {{'y', 0}}, true},
      {"n", {{'n', 0}}, false},
      {"Y", {{'Y', 0}}, true},
      {"N", {{'N', 0}}, false},
      // Enter, Esc, other letters and extended keys whose scan codes are the codes of Y, N,
      // y and n (Shift-F6, keypad plus, Alt-2, Alt-F7) are ignored.
      {"ignored first", {{13, 0}, {27, 0}, {'x', 0}, {0, 89}, {0, 78}, {0, 121}, {0, 110}, {'n', 0}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Paint_Pattern();
    const auto before = Snapshot();
    test_support::Queue_Keys(device_, c.Keys);

    EXPECT_EQ(Ask_Yes_No(" Delete file after sent - [Y/N] ", "", 11, 0, 7, 0), c.Yes);

    // An empty script shows that the ignored keys were read and dropped, not left for the next
    // reader.
    EXPECT_TRUE(device_.Script_Empty());
    EXPECT_TRUE(Same_Cells(before, Snapshot()));
    const platform::TextPage& shown = device_.Shown_Page();
    EXPECT_EQ(Shown_Text(shown, 12, 24, 24), "\xD5");
    EXPECT_EQ(Shown_Text(shown, 14, 57, 57), "\xBE");
    EXPECT_EQ(Shown_Text(shown, 13, 25, 56), " Delete file after sent - [Y/N] ");
    EXPECT_EQ(shown.At(25, 13).Attr, Attr(7, 0));
    EXPECT_EQ(shown.At(24, 13).Attr, Attr(11, 0));
    EXPECT_EQ(shown.At(23, 13).Char, before[12 * 80 + 22].Char);
    EXPECT_EQ(shown.At(58, 12).Char, before[11 * 80 + 57].Char);
    // The hint line is left alone.
    EXPECT_EQ(Shown_Text(shown, 25, 1, 80), Text(25));
  }
}

TEST_F(BoxesTest, YesNoTitleTakesTheFillColours) {
  device_.Queue_Char('y');
  EXPECT_TRUE(Ask_Yes_No(" Sure? ", "!Quit", 11, 0, 14, 1));
  EXPECT_EQ(Shown_Text(device_.Shown_Page(), 12, 39, 44), " Quit ");
  // Colours 14 on 1 are the last two arguments, not the frame's 11 on 0.
  EXPECT_EQ(device_.Shown_Page().At(39, 12).Attr, Attr(14, 1));
}

TEST_F(BoxesTest, UpperCaseOfCodePage437) {
  const std::pair<int, int> accented[] = {{129, 154}, {130, 144}, {132, 142}, {134, 143},
                                          {135, 128}, {145, 146}, {148, 153}, {164, 165}};
  // An int counter is needed to reach 255 and stop; a byte would wrap to 0 and loop for good.
  for (int ch = 0; ch < 256; ++ch) {
    int expected = ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
    for (auto [small, capital] : accented)
      if (ch == small) expected = capital;
    // Bytes outside both a to z and the table must come back unchanged, so 130 gives 144 but 131
    // stays 131.
    EXPECT_EQ(Up_Case_437(static_cast<std::uint8_t>(ch)), expected) << ch;
  }
}

}  // namespace
}  // namespace ui
