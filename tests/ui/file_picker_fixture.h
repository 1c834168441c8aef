// The picker driven by keys over a temporary folder, for the picker tests of both systems.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "tests/support/bios_keys.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"
#include "ui/file_picker_view.h"
#include "ui/file_picker.h"
#include "ui/line_editor.h"

namespace ui {
namespace picker_test {

using platform::BiosKey;
using test_support::Down;
using test_support::Enter;
using test_support::Esc;
using test_support::Key;
using test_support::Local_Time;
using test_support::Right;
using test_support::Scan;

constexpr BiosKey Home = Scan(test_support::ScanHome), End = Scan(test_support::ScanEnd);
constexpr BiosKey PgUp = Scan(test_support::ScanPgUp), PgDn = Scan(test_support::ScanPgDn);
constexpr BiosKey CtrlHome = Scan(0x77), CtrlEnd = Scan(0x75), F1 = Scan(0x3B), AltZ = Scan(0x2C);
constexpr BiosKey AltD = Scan(0x20), AltN = Scan(0x31), AltE = Scan(0x12), AltS = Scan(0x1F), AltT = Scan(0x14),
                  AltO = Scan(0x18), AltB = Scan(0x30), AltC = Scan(0x2E);

// The Manager's box: columns 4 to 75, the divider on row 9, list rows 10 to 17.
constexpr int ListRow1 = 10;
constexpr int Columns = 5;

// F01.TXT, F02.TXT, ...
inline std::string File_Name(int i) { return (i < 10 ? "F0" : "F") + std::to_string(i) + ".TXT"; }

inline std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class FilePickerTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Init_Line_Editor();
    Init_File_Picker();
    // The short view sorted by name, so that entry numbers are known: ".." is entry 1.
    FilePickerOptions.StartSort = SortName;
    startCwd_ = std::filesystem::current_path();
    device_.On_Script_Exhausted([this] { Script_Used_Up(); });
  }
  void TearDown() override {
    std::filesystem::current_path(startCwd_);
    UiTest::TearDown();
  }

  // The options as the Manager's Configure sets them before its picks.
  static void Manager_Settings() {
    FilePickerOptionsRecord& o = FilePickerOptions;
    o.SpaceToggle = false;
    o.ZoomKey = false;
    o.DirFg = 15;
    o.FrameFg = 11;
    o.FrameBg = 0;
    o.BarFg = 1;
    o.BarBg = 7;
    o.TypeName = false;
    o.StartLong = false;
    o.ListFg = 7;
    o.FrameStyle = 2;
  }

  // Files F01.TXT .. Fnn.TXT in the folder listed, so the list is ".." and then these.
  void Make_Files(int count) const {
    for (int i = 1; i <= count; ++i) test_support::Make_Sized_File(folder_ / File_Name(i));
  }
  void List_Folder(const std::string& path) const { std::filesystem::current_path(path); }

  // The picker on Mask with Keys. Each time the keys run out the next step runs (it may
  // look at the screen and queue more keys); when no step is left, Esc is pressed.
  std::string Pick(std::string_view mask, std::initializer_list<BiosKey> keys,
                   std::initializer_list<std::function<void()>> steps = {}) {
    test_support::Queue_Keys(device_, keys);
    steps_.assign(steps.begin(), steps.end());
    return Pick_File(mask, status_);
  }
  // What the list shows: the name in a short-view slot (0-based from the first list row).
  static std::string Slot(int slot) {
    const int col = 5 + (slot % Columns) * 14;
    return Trimmed(Text(ListRow1 + slot / Columns, col + 1, col + 12));
  }
  // The highlighted entry's name and slot, found by the bar's colours.
  static std::pair<std::string, int> Bar() {
    const FilePickerOptionsRecord& o = FilePickerOptions;
    for (int slot = 0; slot < 8 * Columns; ++slot) {
      const int col = 5 + (slot % Columns) * 14;
      if (At(col + 1, ListRow1 + slot / Columns).Attr == Attr(o.BarFg, o.BarBg)) return {Slot(slot), slot};
    }
    return {"", -1};
  }
  static std::string Entry_Name(int entry) { return entry == 1 ? ".." : File_Name(entry - 1); }

  void Script_Used_Up() {
    while (device_.Script_Empty() && !steps_.empty()) {
      const std::function<void()> step = steps_.front();
      steps_.pop_front();
      step();
    }
    if (device_.Script_Empty()) device_.Queue_Key(Esc);
  }

  // What is typed once the listing shows, the header's path then (unchecked when empty), and
  // the path chosen by Right and Enter after it (Esc when empty).
  struct TypedCase {
    const char* What;
    std::vector<BiosKey> Keys;
    std::string Result;
    std::string Listed;
  };
  static std::vector<BiosKey> Typed(std::initializer_list<BiosKey> before, std::string_view text) {
    std::vector<BiosKey> keys(before);
    for (const char c : text) keys.push_back(Key(c));
    return keys;
  }
  static std::string Header_Path() { return Trimmed(Text(7, 6, 70)); }
  // Each case on the picker of "*.TXT" in the short view.
  void Run_Typed_Cases(std::span<const TypedCase> cases) {
    for (const TypedCase& c : cases) {
      SCOPED_TRACE(c.What);
      test_support::Queue_Keys(device_, std::span(c.Keys));
      std::string listed;
      steps_.assign({[&] {
        listed = Header_Path();
        if (!c.Result.empty()) test_support::Queue_Keys(device_, {Right, Enter});
      }});
      EXPECT_EQ(Pick_File("*.TXT", status_), c.Result);
      if (!c.Listed.empty()) {
        EXPECT_EQ(listed, c.Listed);
      }
    }
  }

  test_support::TempFolder folder_;
  std::filesystem::path startCwd_;
  std::deque<std::function<void()>> steps_;
  std::uint16_t status_ = 0xFFFF;
};

}  // namespace picker_test
}  // namespace ui
