#include "ui/file_picker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "tests/support/bios_keys.h"
#include "tests/support/test_files.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/ui_fixture.h"
#include "ui/file_picker_view.h"
#include "ui/line_editor.h"

namespace ui {
namespace {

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
std::string File_Name(int i) { return (i < 10 ? "F0" : "F") + std::to_string(i) + ".TXT"; }

std::string Trimmed(std::string s) {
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

  test_support::TempFolder folder_;
  std::filesystem::path startCwd_;
  std::deque<std::function<void()>> steps_;
  std::uint16_t status_ = 0xFFFF;
};

TEST_F(FilePickerTest, ManagerBoxShowsFortyOfFortyOneEntries) {
  Manager_Settings();
  Make_Files(40);
  List_Folder(folder_.Path());
  Pick("*.*", {}, {[] {
         // Double frame from column 4 to 75 and row 5 to 18; the divider ends on row 9.
         EXPECT_EQ(At(4, 5).Char, 201);
         EXPECT_EQ(At(75, 5).Char, 187);
         EXPECT_EQ(At(4, 18).Char, 200);
         EXPECT_EQ(At(75, 18).Char, 188);
         EXPECT_EQ(At(4, 9).Char, 204);
         EXPECT_EQ(At(75, 9).Char, 185);
         EXPECT_EQ(At(5, 9).Char, 205);
         EXPECT_EQ(At(4, 5).Attr, Attr(11, 0));
         EXPECT_EQ(Trimmed(Text(8, 6, 40)), "Matching files: 40");
         EXPECT_EQ(Slot(0), "..");
         EXPECT_EQ(Slot(39), "F39.TXT");
         EXPECT_EQ(Bar(), std::make_pair(std::string(".."), 0));
         EXPECT_EQ(At(6, ListRow1).Attr, Attr(1, 7));
         EXPECT_EQ(At(20, ListRow1).Attr, Attr(7, 0));
         // F40.TXT is off the page; the bottom frame row names the entry under the bar.
         EXPECT_EQ(Text(ListRow1 + 8, 5, 5), std::string(1, static_cast<char>(205)));
         EXPECT_EQ(Text(ListRow1 + 8, 6, 16), " ..  <DIR> ");
         EXPECT_EQ(Text(ListRow1 + 8, 74, 74), std::string(1, static_cast<char>(205)));
       },
       [this] {
         // Down from entry 37: nothing lies below it.
         for (int i = 0; i < 7; ++i) device_.Queue_Key(Down);
         test_support::Queue_Keys(device_, {Right, Down});
       },
       [] {
         EXPECT_EQ(Bar(), std::make_pair(Entry_Name(37), 36));
         EXPECT_EQ(Slot(0), "..");
       }});
  EXPECT_EQ(status_, PickCancelled);
}

TEST_F(FilePickerTest, ShortViewMovesAndScrollsByRows) {
  Manager_Settings();
  Make_Files(44);  // 45 entries
  List_Folder(folder_.Path());
  const auto down = [](int times) { return std::vector<BiosKey>(static_cast<std::size_t>(times), Down); };
  struct Case {
    const char* What;
    std::vector<BiosKey> Keys;
    int BarEntry, BarSlot, FirstEntry;
  };
  std::vector<Case> cases = {
      {"Down from entry 36 scrolls a row", down(8), 41, 35, 6},
      {"Down below the last entry stays", down(9), 41, 35, 6},
      {"Right at the last entry of a page scrolls a row", {}, 41, 35, 6},
      {"End moves to the last entry of the row", {Down, Right, End}, 10, 9, 1},
      {"PgDn aligns the last page so that 45 ends its last row", {PgDn}, 41, 35, 6},
      {"Ctrl-End then Home goes to the row's first entry", {CtrlEnd, Home}, 41, 35, 6},
      {"PgUp from the last page goes back to the first", {PgDn, PgUp}, 1, 0, 1},
      {"PgUp on the first page moves up a page, to at least 1", {Down, Down, PgUp}, 1, 0, 1},
      {"Ctrl-Home from the last page", {CtrlEnd, CtrlHome}, 1, 0, 1},
  };
  cases[2].Keys = down(7);
  cases[2].Keys.insert(cases[2].Keys.end(), {Right, Right, Right, Right, Right});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test_support::Queue_Keys(device_, std::span(c.Keys));
    steps_.assign({[&] {
      EXPECT_EQ(Bar(), std::make_pair(Entry_Name(c.BarEntry), c.BarSlot));
      EXPECT_EQ(Slot(0), Entry_Name(c.FirstEntry));
      EXPECT_EQ(Slot(39), Entry_Name(c.FirstEntry + 39));
    }});
    Pick_File("*.*", status_);
  }

  // With 43 entries the last row holds 41 to 43: End stops at the last one shown.
  std::filesystem::remove(folder_ / "F43.TXT");
  std::filesystem::remove(folder_ / "F44.TXT");
  Pick("*.*", {CtrlEnd, Home, End}, {[] {
         EXPECT_EQ(Bar(), std::make_pair(Entry_Name(43), 37));
         EXPECT_EQ(Slot(38), "");
       }});
}

TEST_F(FilePickerTest, DetailedViewShowsSizeDateTimeAndAttributes) {
  FilePickerOptions.StartLong = true;
  test_support::Make_Sized_File(folder_ / "README.TXT", 987, Local_Time(1994, 3, 5, 14, 7));
  std::filesystem::create_directory(folder_ / "SUB");
  test_support::Set_File_Time(folder_ / "SUB", Local_Time(2001, 12, 24, 0, 5));
  List_Folder(folder_.Path());
  // The detailed box is 54 wide, centred: columns 13 to 67, entries from column 14.
  Pick("*.*", {}, {[] {
         EXPECT_EQ(Text(ListRow1 + 1, 15, 65), "README.TXT       987    Mar 05,1994     2:07p     A");
         EXPECT_EQ(At(15, ListRow1 + 2).Attr, Attr(14, 0));  // folders in DirFg
         EXPECT_EQ(Text(ListRow1 + 2, 15, 65), "SUB            <DIR>    Dec 24,2001     0:05a      ");
       }});

  FileEntry noon;
  noon.FullName = "NOON";
  noon.Time = (14u << 25 | 7u << 21 | 1u << 16) | (12u << 11 | 30u << 5);
  noon.Attr = 0x07;
  noon.Size = 123'456'789;
  EXPECT_EQ(Detailed_Entry_Line(noon), "NOON         120564K    Jul 01,1994    12:30a  RHS ");
}

// The frame row under the list names the bar's entry: the whole name first, then its size
// and date while they fit; a name longer than the row keeps its end.
TEST(EntryDetailsTest, TheWholeNameComesFirstAndTheSizeAndDateFollowWhileTheyFit) {
  constexpr std::uint32_t March5At1407 = (14u << 25 | 3u << 21 | 5u << 16) | (14u << 11 | 7u << 5);
  const std::string quarterly = "QUARTERLY_REPORT_REGIONAL_DRAFT_VERSION_2026.TXT";  // 48
  const std::string name36 = "somegame-version-2024-edition-01.zip";
  const std::string name60 = "a-very-long-name-of-a-file-that-fills-the-row-well-v1.tar.gz";
  struct Case {
    std::string Name;
    std::int64_t Size;
    std::uint8_t Attr;
    std::size_t Width;
    std::string Expected;
  } cases[] = {
      {"README.TXT", 987, 0x20, 49, "README.TXT  987  Mar 05,1994  2:07p"},
      {"SUB", 0, 0x10, 49, "SUB  <DIR>  Mar 05,1994  2:07p"},
      {quarterly, 987, 0x20, 66, quarterly + "  987"},
      {quarterly, 987, 0x20, 49, quarterly},
      {name36, 1234567, 0x20, 49, name36 + "  1234567"},
      {name36, 123456789012, 0x20, 49, name36},
      {name60, 5, 0x20, 49, "\xAE" + name60.substr(60 - 48)},
      {"caf\xC3\xA9.txt", 7, 0x20, 49, "caf\x82.txt  7  Mar 05,1994  2:07p"},
  };
  for (const Case& c : cases) {
    FileEntry entry;
    entry.FullName = c.Name;
    entry.Size = c.Size;
    entry.Attr = c.Attr;
    entry.Time = March5At1407;
    EXPECT_EQ(Entry_Details(entry, c.Width), c.Expected) << c.Name << " in " << c.Width;
  }
}

TEST_F(FilePickerTest, SortKeysReorderTheListAndAltOReversesIt) {
  const std::string sub = folder_ / "SUB";
  std::filesystem::create_directory(sub);
  test_support::Make_Sized_File(sub + "/A.TXT", 10, Local_Time(2005, 1, 1, 12, 0));
  test_support::Make_Sized_File(sub + "/B", 30, Local_Time(2000, 1, 1, 12, 0));
  test_support::Make_Sized_File(sub + "/C.DOC", 20, Local_Time(1995, 1, 1, 12, 0));
  test_support::Set_File_Time(folder_.Path(), Local_Time(1990, 1, 1, 12, 0));  // ".." is the oldest
  List_Folder(sub);
  FilePickerOptions.StartLong = false;
  FilePickerOptions.StartSort = SortDos;

  const auto shown = [] { return Slot(0) + " " + Slot(1) + " " + Slot(2) + " " + Slot(3); };
  std::string dosOrder;
  Pick("*.*", {}, {[&] { dosOrder = shown(); }});
  struct Case {
    BiosKey Key;
    const char* Order;
  };
  const Case cases[] = {
      {AltN, ".. A.TXT B C.DOC"}, {AltE, ".. B C.DOC A.TXT"}, {AltS, ".. A.TXT C.DOC B"},
      {AltT, ".. C.DOC B A.TXT"}, {AltO, "A.TXT B C.DOC .."},
  };
  std::vector<std::function<void()>> checks;
  for (const Case& c : cases) {
    checks.push_back([&] { device_.Queue_Key(c.Key); });
    checks.push_back([&] {
      SCOPED_TRACE(c.Order);
      EXPECT_EQ(shown(), c.Order);
    });
  }
  // Back to the order of reading, still descending, then ascending again.
  checks.push_back([&] { test_support::Queue_Keys(device_, {AltD, AltO}); });
  checks.push_back([&] { EXPECT_EQ(shown(), dosOrder); });
  steps_.assign(checks.begin(), checks.end());
  Pick_File("*.*", status_);
}

TEST_F(FilePickerTest, EnterOpensFoldersAndChoosesFiles) {
  const std::string sub = folder_ / "SUB";
  std::filesystem::create_directories(sub + "/INNER");
  test_support::Make_Sized_File(folder_ / "X.TXT");
  test_support::Make_Sized_File(sub + "/INNER/Y.TXT");
  List_Folder(sub);
  // In SUB: "..", INNER. Enter on ".." lists the folder above: "..", SUB, X.TXT.
  EXPECT_EQ(Pick("*.*", {Enter, Right, Right, Enter}), folder_ / "X.TXT");
  EXPECT_EQ(status_, PickChosen);
  EXPECT_EQ(Pick("*.*", {Right, Enter, Right, Enter}), sub + "/INNER/Y.TXT");
  // Alt-B lists the folder above as well.
  EXPECT_EQ(Pick("*.*", {AltB, Right, Right, Enter}), folder_ / "X.TXT");

  FilePickerOptions.DirSelectable = true;
  EXPECT_EQ(Pick("*.*", {Right, Enter}), sub + "/INNER");
  // The root is returned as "/", not as an empty path.
  FilePickerOptions.StartLong = false;
  const std::string& path = folder_.Path();
  List_Folder(path.substr(0, path.find('/', 1)));  // the temporary folder's top folder
  const std::string root = Pick("*.*", {}, {[this] {
    for (int slot = 0; slot < 40; ++slot) {
      if (Slot(slot) == "..") {
        for (int i = 0; i < slot; ++i) device_.Queue_Key(Right);
        device_.Queue_Key(Enter);
        return;
      }
    }
  }});
  if (status_ != PickCancelled) {  // Esc when ".." is not on the first page
    EXPECT_EQ(root, "/");
  }
}

TEST_F(FilePickerTest, AFolderThatCannotBeReadSaysSoAndLeadsBack) {
  FilePickerOptions.StartLong = false;
  const std::string here = folder_.Path();
  const std::string sub = here + "SUB";
  test_support::Make_Sized_File(folder_ / "X.TXT");
  List_Folder(here);
  const auto header_path = [] { return Trimmed(Text(7, 6, 70)); };
  struct Case {
    const char* What;
    std::function<void()> Break;
    bool AsRootToo;  // root reads every folder whatever its mode
    BiosKey Back;
  };
  const Case cases[] = {
      {"a folder gone since it was listed", [&] { std::filesystem::remove(sub); }, true, Enter},
      {"the same, back by Alt-B", [&] { std::filesystem::remove(sub); }, true, AltB},
      {"a folder the user may not read", [&] { chmod(sub.c_str(), 0); }, false, Enter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    if (!c.AsRootToo && geteuid() == 0) continue;
    std::filesystem::create_directory(sub);
    bool told = false;
    std::string inside, back;
    Pick("*.*", {}, {[&] {
           c.Break();
           test_support::Queue_Keys(device_, {Right, Enter});  // "..", SUB, X.TXT
         },
         [&] {
           told = Text(13).find("Cannot read folder") != std::string::npos;
           device_.Queue_Key(Key(' '));
         },
         [&] {
           inside = header_path() + " " + Slot(0) + "|" + Slot(1);
           device_.Queue_Key(c.Back);
         },
         [&] { back = header_path(); }});
    EXPECT_TRUE(told);
    EXPECT_EQ(inside, here + "SUB/*.* ..|");
    EXPECT_EQ(back, here + "*.*");
    EXPECT_EQ(status_, PickCancelled);
    chmod(sub.c_str(), 0755);
    std::filesystem::remove(sub);
  }

  // A folder whose entries cannot be looked at still lists ".." (nothing else to tell).
  if (geteuid() != 0) {
    std::filesystem::create_directory(sub);
    test_support::Make_Sized_File(sub + "/IN.TXT");
    chmod(sub.c_str(), 0444);
    List_Folder(sub);
    Pick("*.*", {}, {[&] { EXPECT_EQ(Slot(0), ".."); }});
    List_Folder(here);
    chmod(sub.c_str(), 0755);
  }
}

TEST_F(FilePickerTest, AltBAtTheRootChangesNothing) {
  List_Folder("/");
  std::vector<platform::TextCell> before;
  Pick("*.*", {}, {[&] { before = Snapshot(); }, [this] { device_.Queue_Key(AltB); },
                   [&] { EXPECT_TRUE(Same_Cells(before, Snapshot())); }});
  EXPECT_EQ(status_, PickCancelled);
}

TEST_F(FilePickerTest, TypedNamesAndMasks) {
  FilePickerOptions.StartLong = false;
  test_support::Make_Sized_File(folder_ / "A.TXT");
  test_support::Make_Sized_File(folder_ / "B.DOC");
  List_Folder(folder_.Path());
  const std::string here = folder_.Path();

  // A printable key opens the prompt with that key, as typed.
  device_.Queue_Key(Key('r'));
  Pick("*.*", {}, {[&] {
         EXPECT_EQ(Text(5, 4, 58).find("  Enter filename (or Esc)  "), 14u);
         EXPECT_EQ(Text(6, 5, 6), "r" + std::string(1, static_cast<char>(250)));
       }});

  struct Case {
    const char* Typed;
    std::string Result;
    std::uint16_t Status;
  };
  const Case cases[] = {
      {"readme\r", here + "readme", PickChosen},
      {"sub/name\r", here + "sub/name", PickChosen},  // a folder part: in the folder listed
      {"r\x1b", "", PickCancelled},            // Esc in the prompt, then Esc in the list
      {"\r", "", PickCancelled},               // nothing typed: nothing happens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    device_.Queue_Text(c.Typed[0] == '\r' ? "x" : "");
    if (c.Typed[0] == '\r') device_.Queue_Key(Key(8));  // Backspace: the prompt left empty
    device_.Queue_Text(c.Typed);
    EXPECT_EQ(Pick("*.*", {}), c.Result);
    EXPECT_EQ(status_, c.Status);
  }

  // A wildcard lists the folder again with it.
  device_.Queue_Text("*.TXT\r");
  Pick("*.*", {}, {[&] {
         EXPECT_EQ(Trimmed(Text(7, 6, 70)), here + "*.TXT");
         EXPECT_EQ(Slot(1), "A.TXT");
         EXPECT_EQ(Slot(2), "");
       }});
}

// What is typed without a leading '/' lies in the folder listed, with "." and ".." resolved,
// so the folder listed and the path chosen are always absolute and Alt-B can climb from them.
TEST_F(FilePickerTest, TypedPathsAreTakenInsideTheFolderListed) {
  FilePickerOptions.StartLong = false;
  std::filesystem::create_directory(folder_ / "SUB");
  test_support::Make_Sized_File(folder_ / "SUB/IN.TXT");
  test_support::Make_Sized_File(folder_ / "A.TXT");
  List_Folder(folder_.Path());
  const std::string here = folder_.Path();
  const std::string above = Parent_Dir(here);
  const auto header_path = [] { return Trimmed(Text(7, 6, 70)); };
  const BiosKey clear = AltD;  // empties the edited line

  struct Case {
    const char* What;
    std::vector<BiosKey> Keys;  // typed after the listing shows
    std::string Result;         // after Right and Enter, or Esc
    std::string Listed;         // the header's path before them
  };
  const auto typed = [](std::initializer_list<BiosKey> before, std::string_view text) {
    std::vector<BiosKey> keys(before);
    for (const char c : text) keys.push_back(Key(c));
    return keys;
  };
  const Case cases[] = {
      {"a name with a folder part", typed({}, "SUB/../A.TXT\r"), here + "A.TXT", ""},
      {"a name with a dot part", typed({}, "./SUB/IN.TXT\r"), here + "SUB/IN.TXT", ""},
      {"a mask in a sub-folder", typed({}, "SUB/*.*\r"), here + "SUB/IN.TXT", here + "SUB/*.*"},
      {"the folder above", typed({}, "../\r"), "", above + "*.*"},
      {"a bare .. names a folder", typed({}, "..\r"), "", above + "*.*"},
      {"the directory box", typed({AltC, clear}, "SUB/*.TXT\r"), here + "SUB/IN.TXT", here + "SUB/*.TXT"},
      {"never above the root", typed({AltC, clear}, "/../../\r"), "", "/*.*"},
      {"an empty directory box lists its folder", typed({AltC, clear}, "\r"), here + "A.TXT", here + "*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test_support::Queue_Keys(device_, std::span(c.Keys));
    std::string listed;
    steps_.assign({[&] {
      listed = header_path();
      if (!c.Result.empty()) test_support::Queue_Keys(device_, {Right, Enter});
    }});
    EXPECT_EQ(Pick_File("*.TXT", status_), c.Result);
    if (!c.Listed.empty()) {
      EXPECT_EQ(listed, c.Listed);
    }
  }

  // Alt-B climbs from a folder reached by a relative path.
  device_.Queue_Text("SUB/\r");
  Pick("*.*", {}, {[this] { device_.Queue_Key(AltB); }, [&] { EXPECT_EQ(header_path(), here + "*.*"); }});

  // Dir and the typed text together longer than a path may be: refused, the list stays.
  device_.Queue_Text(std::string(PickerPathMax + 1 - here.size(), 'x') + "\r");
  Pick("*.*", {},
       {[this] {
          EXPECT_NE(Text(13).find("Path too long (max 128 characters)"), std::string::npos);
          device_.Queue_Key(Key(' '));
        },
        [&] { EXPECT_EQ(header_path(), here + "*.*"); }});
  EXPECT_EQ(status_, PickCancelled);
}

// Names on disk are UTF-8 bytes here: they are shown in the code page's glyphs, cut names
// carry a mark, the bar's entry is named whole below the list, and whatever is chosen or
// typed comes back as the bytes on disk.
TEST_F(FilePickerTest, Utf8AndLongNamesAreShownInTheCodePageAndChosenByTheirBytes) {
  Manager_Settings();
  FilePickerOptions.TypeName = true;
  const std::string cafe = "caf\xC3\xA9.txt", dossier = "Dossier \xC3\xA9t\xC3\xA9";
  std::filesystem::create_directory(folder_ / dossier);
  test_support::Make_Sized_File(folder_ / (dossier + "/a.txt"));
  test_support::Make_Sized_File(folder_ / cafe, 7);
  test_support::Make_Sized_File(folder_ / "somegame-version1.zip", 1234567);
  test_support::Make_Sized_File(folder_ / "somegame-version2.zip", 89);
  List_Folder(folder_.Path());
  const std::string here = folder_.Path();
  const auto details = [] { return Text(18, 5, 74); };

  std::vector<std::string> seen;
  EXPECT_EQ(Pick("*.*", {Right, Right},
                 {[&] {
                    // By name: "..", the folder, the UTF-8 file, the two long names.
                    seen = {Slot(1), Slot(2), Slot(3), Slot(4)};
                    EXPECT_NE(details().find(" caf\x82.txt  7  "), std::string::npos) << details();
                    device_.Queue_Key(Right);
                  },
                  [&] {
                    EXPECT_NE(details().find(" somegame-version1.zip  1234567  "), std::string::npos) << details();
                    device_.Queue_Key(Right);
                  },
                  [&] {
                    EXPECT_NE(details().find(" somegame-version2.zip  89  "), std::string::npos) << details();
                    test_support::Queue_Keys(device_, {test_support::Left, test_support::Left, Enter});
                  }}),
            here + cafe);
  EXPECT_EQ(seen, (std::vector<std::string>{"Dossier \x82t\x82", "caf\x82.txt", "somegame-ve\xAF", "somegame-ve\xAF"}));

  // Typed in code page 437, found in UTF-8: a name in the folder listed, and a folder.
  device_.Queue_Text("caf\x82.txt\r");
  EXPECT_EQ(Pick("*.*", {}), here + cafe);
  std::string header;
  device_.Queue_Key(AltC);
  device_.Queue_Key(AltD);
  device_.Queue_Text("Dossier \x82t\x82/*.*\r");
  EXPECT_EQ(Pick("*.*", {}, {[&] {
                   header = Trimmed(Text(7, 6, 70));
                   test_support::Queue_Keys(device_, {Right, Enter});
                 }}),
            here + dossier + "/a.txt");
  EXPECT_EQ(header.substr(header.size() - 15), "Dossier \x82t\x82/*.*");
  // The folder's name kept as it was shown keeps its bytes, also one the code page lacks.
  const std::string euro = "\xE2\x82\xAC" "uro";
  std::filesystem::create_directory(folder_ / euro);
  test_support::Make_Sized_File(folder_ / (euro + "/b.txt"));
  List_Folder(folder_ / euro);
  device_.Queue_Text("b.txt\r");
  EXPECT_EQ(Pick("*.*", {}), here + euro + "/b.txt");
}

TEST_F(FilePickerTest, NothingToListAsksForAName) {
  FilePickerOptions.DirNavigation = false;  // no "..": the folder lists nothing
  FilePickerOptions.StartLong = false;
  test_support::Make_Sized_File(folder_ / "readme.txt");
  std::filesystem::create_directory(folder_ / "sub");
  test_support::Make_Sized_File(folder_ / "sub/dsz.com");
  List_Folder(folder_.Path());
  Pick("DSZ.*", {}, {[] {
         EXPECT_EQ(Text(5, 4, 58).find("  No files  - enter filename  "), 13u);
         EXPECT_EQ(Text(10, 6, 18), "No files ... ");
       }});
  EXPECT_EQ(status_, PickNothing);

  struct Case {
    const char* Typed;
    std::string Result;
    std::uint16_t Status;
  };
  const Case cases[] = {
      {"\r", "", PickNothing},
      {"dsz\r", folder_ / "dsz", PickChosen},
      {"x/dsz\r\r", "", PickNothing},   // asked again
      {"*.txt\r\r", folder_ / "readme.txt", PickChosen},
      {"*.zip\r\r", "", PickNothing},   // still nothing: asked again
      {"sub/dsz.*\r\r", folder_ / "sub/dsz.com", PickChosen},  // in the folder listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    device_.Queue_Text(c.Typed);
    EXPECT_EQ(Pick("DSZ.*", {}), c.Result);
    EXPECT_EQ(status_, c.Status);
  }
}

TEST_F(FilePickerTest, DirectoryBoxListsAnotherFolderOrBeepsAndStays) {
  FilePickerOptions.StartLong = false;
  std::filesystem::create_directory(folder_ / "SUB");
  test_support::Make_Sized_File(folder_ / "SUB/IN.TXT");
  List_Folder(folder_.Path());
  const BiosKey clear = AltD;  // empties the edited line

  Pick("*.*", {AltC}, {[&] {
         EXPECT_EQ(Text(5, 4, 58).find("  Directory of Files  "), 17u);
         EXPECT_EQ(Text(6, 5, 5 + folder_.Path().size() + 2), folder_.Path() + "*.*");
       }});

  device_.Queue_Key(AltC);
  device_.Queue_Key(clear);
  device_.Queue_Text(folder_ / "SUB/*.TXT\r");
  EXPECT_EQ(Pick("*.*", {Right, Enter}), folder_ / "SUB/IN.TXT");

  const int beeps = device_.Beeps();
  device_.Queue_Key(AltC);
  device_.Queue_Key(clear);
  device_.Queue_Text(folder_ / "MISSING/*.*\r");
  Pick("*.*", {}, {[&] {
         EXPECT_EQ(device_.Beeps(), beeps + 1);
         EXPECT_EQ(Trimmed(Text(7, 6, 70)), folder_.Path() + "*.*");
         EXPECT_EQ(Slot(1), "SUB");
       }});
}

TEST_F(FilePickerTest, EscPutsScreenAndCursorBack) {
  List_Folder(folder_.Path());
  struct Case {
    std::uint8_t Top, Bottom;
  };
  for (const Case c : {Case{6, 7}, Case{0, 0}}) {
    Paint_Pattern(c.Top);
    console::Set_Cursor_Pos(7, 3);
    console::Set_Cursor_Shape(c.Top, c.Bottom);
    const auto before = Snapshot();
    EXPECT_EQ(Pick("*.*", {Esc}), "");
    EXPECT_EQ(status_, PickCancelled);
    EXPECT_TRUE(Same_Cells(before, Snapshot()));
    std::uint8_t col = 0, row = 0, top = 9, bottom = 9;
    console::Get_Cursor(col, row, top, bottom);
    EXPECT_EQ(std::vector<int>({col, row, top, bottom}), std::vector<int>({7, 3, c.Top, c.Bottom}));
  }
}

TEST_F(FilePickerTest, NoMemoryOrNoCurrentFolderDrawsNothing) {
  Paint_Pattern();
  const auto before = Snapshot();
  platform::Set_Free_Memory_For_Test(console::ScreenRows * 160 - 1);
  EXPECT_EQ(Pick("*.*", {}), "");
  EXPECT_EQ(status_, PickNoMemory);
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
  platform::Set_Free_Memory_For_Test(std::nullopt);

  // Room for the screen save, then too little for the first reading's first pass.
  platform::Set_Free_Memory_Sequence_For_Test({std::size_t{console::ScreenRows} * 160, 63});
  EXPECT_EQ(Pick("*.*", {}), "");
  EXPECT_EQ(status_, PickNoMemory);
  EXPECT_TRUE(Same_Cells(before, Snapshot()));

  const std::string gone = folder_ / "GONE";
  std::filesystem::create_directory(gone);
  List_Folder(gone);
  std::filesystem::remove(gone);
  EXPECT_EQ(Pick("*.*", {}), "");
  EXPECT_EQ(status_, PickNoCurrentDir);
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
}

TEST_F(FilePickerTest, HelpBoxPlaceAndText) {
  Manager_Settings();
  List_Folder(folder_.Path());
  struct Case {
    std::uint8_t BoxTop;
    int Y;
  };
  for (const Case c : {Case{0, 5}, Case{12, 4}}) {
    SCOPED_TRACE(c.BoxTop);
    FilePickerOptions.BoxTop = c.BoxTop;
    std::vector<platform::TextCell> listing;
    Pick("*.*", {}, {[&] { listing = Snapshot(); }, [this] { device_.Queue_Key(F1); }, [&] {
           EXPECT_EQ(At(4, c.Y).Char, 218);
           EXPECT_EQ(At(58, c.Y).Char, 191);
           EXPECT_EQ(At(4, c.Y + 13).Char, 192);
           EXPECT_EQ(At(58, c.Y + 13).Char, 217);
           EXPECT_EQ(Text(c.Y, 22, 40), " press any key ... ");
           EXPECT_EQ(At(22, c.Y).Attr, Attr(11 + 128, 0));
           EXPECT_EQ(Text(c.Y + 13, 8, 55), " Current:  NAME in ASCENDING order (not zoomed) ");
           EXPECT_EQ(Trimmed(Text(c.Y + 2, 8, 57)), "Alt-D   sort in native DOS order");
           EXPECT_EQ(Trimmed(Text(c.Y + 9, 8, 57)), "");  // no zoom key in the Manager
           EXPECT_EQ(Trimmed(Text(c.Y + 12, 8, 57)), "Alt-B   backup to parent directory");
           device_.Queue_Key(Key('x'));  // any key closes it and does nothing else
         },
         [&] { EXPECT_TRUE(Same_Cells(listing, Snapshot())); }});
  }
}

TEST_F(FilePickerTest, PathsLongerThanTheLimitAreRefused) {
  const std::size_t base = folder_.Path().size();
  if (base > 100) GTEST_SKIP() << "the temporary folder's path is too long for this test";
  // A folder whose path with its separator is 120 characters.
  const std::string dir = folder_.Path() + std::string(120 - base - 1, 'd') + "/";
  std::filesystem::create_directory(dir);
  test_support::Make_Sized_File(dir + "a.txt");                       // 125 characters
  std::filesystem::create_directory(dir + "subfolder");  // 130 with its separator
  test_support::Make_Sized_File(dir + "twelve_chars.txt");            // 136
  List_Folder(dir);
  FilePickerOptions.StartLong = false;

  EXPECT_EQ(Pick("*.*", {Right, Enter}), dir + "a.txt");
  for (int rights : {2, 3}) {
    SCOPED_TRACE(rights);
    for (int i = 0; i < rights; ++i) device_.Queue_Key(Right);
    device_.Queue_Key(Enter);
    std::string bar;
    Pick("*.*", {}, {[&] {
           EXPECT_NE(Text(13).find("Path too long (max 128 characters)"), std::string::npos);
           device_.Queue_Key(Key(' '));
         },
         [&] {
           EXPECT_EQ(Bar().second, rights);
           EXPECT_EQ(Trimmed(Text(7, 6, 73)), Path_Line(dir + "*.*", 71, false));
         }});
    EXPECT_EQ(status_, PickCancelled);
  }

  // The directory box shows Dir + Mask whole even past the limit, and refuses it unchanged.
  const std::string mask = "abcdefghij.*";  // 132 characters with the folder
  device_.Queue_Key(AltC);
  device_.Queue_Key(Enter);
  Pick(mask, {}, {[&] {
         EXPECT_NE(Text(13).find("Path too long (max 128 characters)"), std::string::npos);
         device_.Queue_Key(Key(' '));
       },
       [&] { EXPECT_EQ(Trimmed(Text(7, 6, 73)), Path_Line(dir + mask, 71, false)); }});

  // A current folder too long to list is refused the same way.
  List_Folder(dir + "subfolder");
  Paint_Pattern(17);  // 'A' at (4, 5)
  Pick("*.*", {}, {[this] {
         EXPECT_NE(Text(13).find("Path too long (max 128 characters)"), std::string::npos);
         EXPECT_EQ(At(4, 5).Char, 'A');  // nothing of the picker drawn
         device_.Queue_Key(Key(' '));
       }});
  EXPECT_EQ(status_, PickNoCurrentDir);
}

TEST_F(FilePickerTest, ATypedPathLongerThanTheLimitIsTakenWholeAndRefused) {
  FilePickerOptions.StartLong = false;
  test_support::Make_Sized_File(folder_ / "A.TXT");
  List_Folder(folder_.Path());
  const BiosKey clear = AltD;  // empties the edited line
  struct Case {
    const char* What;
    std::vector<BiosKey> Before;
    std::string Typed;
  };
  const Case cases[] = {
      {"the filename box", {}, "/" + std::string(PickerPathMax + 20, 'x')},
      {"the filename box, just past the limit", {}, "/" + std::string(PickerPathMax, 'x')},
      {"the directory box", {AltC, clear}, "/" + std::string(PickerPathMax + 20, 'y') + "/*.*"},
      {"the directory box, past what it holds", {AltC, clear}, "/" + std::string(300, 'z') + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test_support::Queue_Keys(device_, std::span(c.Before));
    device_.Queue_Text(c.Typed + "\r");
    bool refused = false;
    EXPECT_EQ(Pick("*.*", {}, {[&] {
                refused = Text(13).find("Path too long (max 128 characters)") != std::string::npos;
                device_.Queue_Key(Key(' '));
              }}),
              "");
    EXPECT_TRUE(refused);
    EXPECT_EQ(status_, PickCancelled);
  }
}

TEST_F(FilePickerTest, SpaceKeepsTheShortViewsRowsAligned) {
  Make_Files(47);  // 48 entries
  List_Folder(folder_.Path());
  // From the detailed view's last entry to the short view: the last page ends with entry
  // 48 on its last row, so Home goes to the first entry of that row.
  Pick("*.*", {End, test_support::Space}, {[] {
         EXPECT_EQ(Slot(0), Entry_Name(11));
         EXPECT_EQ(Bar(), std::make_pair(Entry_Name(48), 37));
       },
       [this] { device_.Queue_Key(Home); },
       [] { EXPECT_EQ(Bar(), std::make_pair(Entry_Name(46), 35)); }});
}

TEST_F(FilePickerTest, AltZLengthensTheBoxToZoomBottomAndBack) {
  FilePickerOptions.StartLong = false;
  Make_Files(59);  // 60 entries
  List_Folder(folder_.Path());
  Paint_Pattern();
  const auto before = Snapshot();
  Pick("*.*", {AltZ}, {[] {
         // Rows 10 to 24 of the list: 75 slots, all 60 entries shown.
         EXPECT_EQ(At(4, 18).Char, 179);
         EXPECT_EQ(At(4, 25).Char, 192);
         EXPECT_EQ(Slot(59), Entry_Name(60));
       },
       [this] { test_support::Queue_Keys(device_, {CtrlEnd, AltZ}); },
       [&] {
         // Back to eight rows: the bar comes onto the last entry shown, and the rows below the
         // box are as they were.
         EXPECT_EQ(At(4, 18).Char, 192);
         EXPECT_EQ(Bar(), std::make_pair(Entry_Name(40), 39));
         const auto now = Snapshot();
         const std::size_t belowBox = 18 * platform::PageColumns;
         EXPECT_TRUE(Same_Cells({before.begin() + belowBox, before.end()}, {now.begin() + belowBox, now.end()}));
       }});
}

TEST_F(FilePickerTest, MouseMovesWithinRowsAndItsButtonsChooseOrCancel) {
  device_.Set_Mouse_Present(true);
  device_.Set_Idle_Poll_Limit(20);
  Start();
  Init_File_Picker();
  Manager_Settings();
  Make_Files(9);
  List_Folder(folder_.Path());
  using Mouse = platform::HeadlessDevice::MouseEvent;
  int column = 10;
  device_.Queue_Mouse({Mouse::Move, column, 13});
  const auto move = [&](int cells) {
    column += cells;
    device_.Queue_Mouse({Mouse::Move, column, 13});
  };

  // Right along the first row stops at its last entry; left stops at its first.
  for (int i = 0; i < 5; ++i) move(5);
  Pick("*.*", {}, {[] { EXPECT_EQ(Bar().second, 4); },
                   [&] {
                     test_support::Queue_Keys(device_, {Down});
                     for (int i = 0; i < 5; ++i) move(-5);
                   },
                   [] { EXPECT_EQ(Bar().second, 5); }});

  device_.Queue_Key(Right);
  device_.Queue_Mouse({Mouse::Down, platform::MouseLeft});
  device_.Queue_Mouse({Mouse::Up, platform::MouseLeft});
  EXPECT_EQ(Pick("*.*", {}), folder_ / "F01.TXT");

  // The right button cancels the list, and the filename prompt without typing a name.
  FilePickerOptions.TypeName = true;
  device_.Queue_Key(Key('q'));
  device_.Queue_Mouse({Mouse::Down, platform::MouseRight});
  device_.Queue_Mouse({Mouse::Up, platform::MouseRight});
  device_.Queue_Mouse({Mouse::Down, platform::MouseRight});
  device_.Queue_Mouse({Mouse::Up, platform::MouseRight});
  EXPECT_EQ(Pick("*.*", {}), "");
  EXPECT_EQ(status_, PickCancelled);
}

TEST_F(FilePickerTest, WindowFramesShadowsAndHeaderForms) {
  FilePickerOptionsRecord& o = FilePickerOptions;
  o.StartLong = false;
  PickerView view;
  view.Dir = "/bbs/files/";
  view.Mask = "*.*";
  FileEntry entry;
  entry.FullName = "SUB";
  entry.Attr = 0x10;
  view.List.Append(entry);

  // Frame style: the top-left corner, the divider's ends, and whether a shadow is cast.
  struct Case {
    std::uint8_t Style, Corner, LeftEnd, RightEnd;
    bool Shadow;
  };
  const Case cases[] = {{1, 218, 195, 180, false}, {2, 201, 204, 185, false}, {3, 214, 199, 182, false},
                        {4, 213, 198, 181, false}, {6, 218, 195, 180, true},  {9, 213, 198, 181, true},
                        {0, ' ', ' ', ' ', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style));
    o.FrameStyle = c.Style;
    Page().Fill({' ', 7});
    Compute_Geometry(view);
    Draw_Window(view);
    EXPECT_EQ(At(4, 5).Char, c.Corner);
    EXPECT_EQ(At(4, 9).Char, c.LeftEnd);
    EXPECT_EQ(At(75, 9).Char, c.RightEnd);
    const std::uint8_t shadow = c.Shadow ? 219 : ' ';
    EXPECT_EQ(At(76, 6).Char, shadow);
    EXPECT_EQ(At(76, 19).Char, shadow);
    EXPECT_EQ(At(5, 19).Char, shadow);
    EXPECT_EQ(At(76, 5).Char, ' ');
    if (c.Shadow) {
      EXPECT_EQ(At(5, 19).Attr, console::ShadowAttr);
    }
  }

  // Without a header only the path is shown, on the top frame row.
  o.HeaderArea = false;
  Compute_Geometry(view);
  EXPECT_EQ(view.ListTop, view.Top);
  Draw_Window(view);
  Draw_Header(view);
  EXPECT_EQ(Text(5, 6, 19), "/bbs/files/*.*");
  // Two columns: the short header with the file count.
  o.HeaderArea = true;
  o.Columns = 2;
  Compute_Geometry(view);
  Draw_Window(view);
  Draw_Header(view);
  EXPECT_EQ(view.Right - view.Left, 29);
  EXPECT_EQ(Text(6, view.Left + 2, view.Left + 10), "\x11\xD9 Select");
  EXPECT_EQ(Text(8, view.Left + 2, view.Left + 9), "Files: 0");

  // A long path keeps its end: character 17 and the last W - 4 characters below the frame,
  // W - 3 on it.
  const std::string path = "/a/" + std::string(80, 'b') + "/*.*";
  EXPECT_EQ(Path_Line(path, 71, false), "\x11" + path.substr(path.size() - 67));
  EXPECT_EQ(Path_Line(path, 71, true), "\x11" + path.substr(path.size() - 68));
  EXPECT_EQ(Path_Line(path.substr(0, 69), 71, false), path.substr(0, 69));
}

TEST_F(FilePickerTest, MonochromeDefaults) {
  device_.Set_Colors(false);
  Start();
  FilePickerOptions.FrameFg = 3;
  Init_File_Picker();
  const FilePickerOptionsRecord& o = FilePickerOptions;
  EXPECT_EQ(std::vector<int>({o.FrameFg, o.FrameBg, o.HotFg, o.ListBg, o.ListFg, o.DirFg, o.BarFg, o.BarBg}),
            std::vector<int>({15, 0, 15, 0, 15, 7, 0, 7}));
  EXPECT_EQ(console::MouseColThreshold, 3);
}

}  // namespace
}  // namespace ui
