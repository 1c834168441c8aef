/*
 * Draws the Manager's desktop once and compares the console's page with a table of expected text
 * and colours. No keys are needed, since drawing does not wait. The table samples rows and does
 * not cover the whole screen.
 */
#include <gtest/gtest.h>

#include <string>

#include "manager/desktop.h"
#include "tests/manager/manager_fixture.h"

namespace manager_test {
namespace {

using DesktopTest = ManagerTest;

std::string Repeat(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

TEST_F(DesktopTest, PageHoldsTheBarsTheGroundAndTheNameBox) {
  manager::Show_Desktop();
  const platform::TextPage& page = console::Screen_Page();
  struct Span {
    int Row, First, Last;
    std::string Text;
    std::uint8_t Attr;
  };
  // Columns count from 1 and both ends belong to the span. The name box takes columns 29 to 52,
  // which is 24 places: two corners and 22 between them. The name fills 34 to 46, and its two
  // words are joined by byte 0xFF, not by a space.
  const Span spans[] = {
      {1, 1, 80, Repeat(80, ' '), 0x0F},
      {2, 1, 80, Repeat(80, '\xCD'), 0x01},
      {3, 1, 80, Repeat(80, '\xB1'), 0x07},
      {11, 1, 80, Repeat(80, '\xB1'), 0x07},
      {12, 1, 28, Repeat(28, '\xB1'), 0x07},
      {12, 29, 52, "\xD5" + Repeat(22, '\xCD') + "\xB8", 0x03},
      {12, 53, 80, Repeat(28, '\xB1'), 0x07},
      {13, 29, 29, "\xB3", 0x03},
      {13, 30, 33, "    ", 0x07},
      {13, 34, 46, "GIVRO\xFFManager", 0x0E},
      {13, 47, 51, "     ", 0x07},
      {13, 52, 52, "\xB3", 0x03},
      {14, 29, 29, "\xB3", 0x03},
      {14, 30, 51, Repeat(22, ' '), 0x07},
      {14, 52, 52, "\xB3", 0x03},
      {15, 29, 52, "\xD4" + Repeat(22, '\xCD') + "\xBE", 0x03},
      {15, 1, 28, Repeat(28, '\xB1'), 0x07},
      {16, 1, 80, Repeat(80, '\xB1'), 0x07},
      {23, 1, 80, Repeat(80, '\xB1'), 0x07},
      {24, 1, 80, Repeat(80, '\xCD'), 0x01},
      {25, 1, 80, Repeat(80, ' '), 0x0F},
  };
  for (const Span& span : spans) {
    SCOPED_TRACE("row " + std::to_string(span.Row) + " columns " + std::to_string(span.First));
    EXPECT_EQ(page.Row_Text(span.Row).substr(span.First - 1, span.Last - span.First + 1), span.Text);
    for (int x = span.First; x <= span.Last; ++x) EXPECT_EQ(page.At(x, span.Row).Attr, span.Attr) << "column " << x;
  }
}

}  // namespace
}  // namespace manager_test
