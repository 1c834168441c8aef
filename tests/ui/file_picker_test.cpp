/*
 * Runs the file picker over temporary folders and checks its screen, its result and its status. A
 * test sets the options, makes files and changes the current folder before it starts a pick,
 * because the pick works on that state. Steps handed to the pick run one at a time whenever the
 * queued keys are used up; they inspect the page and may queue more keys, and Esc closes the list
 * when no step is left. Other tests call the drawing and formatting functions directly with a
 * hand-made view or entry.
 */
#include "ui/file_picker.h"

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ui/file_picker_fixture.h"

namespace ui {
namespace {

using namespace picker_test;

// Forty files and ".." make 41 entries, one more than the 8 rows of 5 slots can hold.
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
         // The count leaves out "..", so it is 40 and not 41.
         EXPECT_EQ(Trimmed(Text(8, 6, 40)), "Matching files: 40");
         EXPECT_EQ(Slot(0), "..");
         EXPECT_EQ(Slot(39), "F39.TXT");
         EXPECT_EQ(Bar(), std::make_pair(std::string(".."), 0));
         EXPECT_EQ(At(6, ListRow1).Attr, Attr(1, 7));
         // Column 20 is the first name cell of slot 1 (5 + 14 + 1), which lies outside the bar and
         // so has the list colours.
         EXPECT_EQ(At(20, ListRow1).Attr, Attr(7, 0));
         // F40.TXT is off the page; the bottom frame row names the entry under the bar.
         EXPECT_EQ(Text(ListRow1 + 8, 5, 5), std::string(1, static_cast<char>(205)));
         EXPECT_EQ(Text(ListRow1 + 8, 6, 16), " ..  <DIR> ");
         EXPECT_EQ(Text(ListRow1 + 8, 74, 74), std::string(1, static_cast<char>(205)));
       },
       [this] {
         // Down from entry 37: nothing lies below it.
         for (int i = 0; i < 7; ++i) device_.Queue_Key(Down);
         // Seven Downs go from entry 1 to 36 and Right goes to 37. The last Down would need entry
         // 42 of 41, so the bar stays and the page does not scroll.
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
  // Each row gives the keys, then the entry under the bar, its slot and the entry in slot 0. Eight
  // Downs lead from 1 to 41; the page then starts at 6, which puts 41 in slot 41 - 6 = 35. Nine
  // rows of entries on eight screen rows leave 1 and 6 as the two page starts seen here.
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
  // The keys of the third case are a joined sequence and are filled in here by index, so a case
  // inserted before it would need this index changed. Seven Downs reach entry 36 and five Rights
  // reach 41, past slot 39 of the first page.
  cases[2].Keys = down(7);
  cases[2].Keys.insert(cases[2].Keys.end(), {Right, Right, Right, Right, Right});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test_support::Queue_Keys(device_, std::span(c.Keys));
    // The step is set directly because the Pick helper takes its keys as an initializer list,
    // which a vector cannot become. It may hold c by reference, as it runs within the same turn of
    // the loop.
    steps_.assign({[&] {
      EXPECT_EQ(Bar(), std::make_pair(Entry_Name(c.BarEntry), c.BarSlot));
      EXPECT_EQ(Slot(0), Entry_Name(c.FirstEntry));
      // Both page starts give a full page: 6 + 39 = 45, the last entry.
      EXPECT_EQ(Slot(39), Entry_Name(c.FirstEntry + 39));
    }});
    Pick_File("*.*", status_);
  }

  // With 43 entries the last row holds 41 to 43: End stops at the last one shown.
  std::filesystem::remove(folder_ / "F43.TXT");
  std::filesystem::remove(folder_ / "F44.TXT");
  // Ctrl-End goes to 43, Home to 41 and End back to 43. The page starts at 6, so 43 is in slot 37
  // and slot 38 is empty.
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
         // The name order mixes folders with files: README.TXT comes right after ".." and before
         // the folder SUB.
         EXPECT_EQ(Text(ListRow1 + 1, 15, 65), "README.TXT       987    Mar 05,1994     2:07p     A");
         EXPECT_EQ(At(15, ListRow1 + 2).Attr, Attr(14, 0));  // folders in DirFg
         EXPECT_EQ(Text(ListRow1 + 2, 15, 65), "SUB            <DIR>    Dec 24,2001     0:05a      ");
       }});

  FileEntry noon;
  noon.FullName = "NOON";
  // The packed form has the year since 1980 from bit 25, the month from 21, the day from 16, the
  // hour from 11 and the minutes from 5. Here 14, 7 and 1 give Jul 01,1994.
  noon.Time = (14u << 25 | 7u << 21 | 1u << 16) | (12u << 11 | 30u << 5);
  // The three low bits are read-only, hidden and system, shown as RHS; the archive column stays
  // blank.
  noon.Attr = 0x07;
  // Too long for the size column, the size is shown in units of 1024 bytes and rounded up:
  // 123456789 / 1024 is a little over 120563, hence 120564K.
  noon.Size = 123'456'789;
  EXPECT_EQ(Detailed_Entry_Line(noon), "NOON         120564K    Jul 01,1994    12:30a  RHS ");
}

// The frame row under the list names the bar's entry: the whole name first, then its size
// and date while they fit; a name longer than the row keeps its end.
TEST(EntryDetailsTest, TheWholeNameComesFirstAndTheSizeAndDateFollowWhileTheyFit) {
  constexpr std::uint32_t March5At1407 = (14u << 25 | 3u << 21 | 5u << 16) | (14u << 11 | 7u << 5);
  // With two spaces and the size this takes 48 + 2 + 3 = 53 cells. In a width of 66 the size fits,
  // but the date and time would need 20 more; in 49 the name stands alone.
  const std::string quarterly = "QUARTERLY_REPORT_REGIONAL_DRAFT_VERSION_2026.TXT";  // 48
  // The size 1234567 ends at 36 + 2 + 7 = 45 and fits in 49; the 12-digit size would end at 50 and
  // is dropped whole, not cut.
  const std::string name36 = "somegame-version-2024-edition-01.zip";
  // One cell goes to the mark, so the last 48 of the 60 characters fill the width of 49.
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
  // The picker lists this inner folder, so that ".." stands for the temporary folder, whose time
  // the test can set.
  const std::string sub = folder_ / "SUB";
  std::filesystem::create_directory(sub);
  test_support::Make_Sized_File(sub + "/A.TXT", 10, Local_Time(2005, 1, 1, 12, 0));
  test_support::Make_Sized_File(sub + "/B", 30, Local_Time(2000, 1, 1, 12, 0));
  test_support::Make_Sized_File(sub + "/C.DOC", 20, Local_Time(1995, 1, 1, 12, 0));
  // This must come after SUB is made, since creating an entry in a folder updates the folder's own
  // time.
  test_support::Set_File_Time(folder_.Path(), Local_Time(1990, 1, 1, 12, 0));  // ".." is the oldest
  List_Folder(sub);
  FilePickerOptions.StartLong = false;
  FilePickerOptions.StartSort = SortDos;

  const auto shown = [] { return Slot(0) + " " + Slot(1) + " " + Slot(2) + " " + Slot(3); };
  std::string dosOrder;
  // The order of reading is recorded from a first pick instead of being written down, because
  // directory iteration promises no particular order.
  Pick("*.*", {}, {[&] { dosOrder = shown(); }});
  struct Case {
    BiosKey Key;
    const char* Order;
  };
  // The cases run in one pick and build on each other: Alt-O reverses the time order left by
  // Alt-T, so it has to stay last. By extension, ".." and B come first as they have none.
  const Case cases[] = {
      {AltN, ".. A.TXT B C.DOC"}, {AltE, ".. B C.DOC A.TXT"}, {AltS, ".. A.TXT C.DOC B"},
      {AltT, ".. C.DOC B A.TXT"}, {AltO, "A.TXT B C.DOC .."},
  };
  std::vector<std::function<void()>> checks;
  // The steps run after this loop has ended. They may keep c by reference because it names an
  // element of the array; a copy made per turn would be gone by then.
  for (const Case& c : cases) {
    // The key gets a step of its own, so that the check after it runs once the picker has taken
    // the key and redrawn the list.
    checks.push_back([&] { device_.Queue_Key(c.Key); });
    checks.push_back([&] {
      SCOPED_TRACE(c.Order);
      EXPECT_EQ(shown(), c.Order);
    });
  }
  // Back to the order of reading, still descending, then ascending again.
  checks.push_back([&] { test_support::Queue_Keys(device_, {AltD, AltO}); });
  // Alt-O from the last case is still in force after Alt-D, and the second Alt-O undoes it, which
  // brings back the recorded order.
  checks.push_back([&] { EXPECT_EQ(shown(), dosOrder); });
  steps_.assign(checks.begin(), checks.end());
  Pick_File("*.*", status_);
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
    // The shape starts at 9, a value in neither case, so a cursor query that left these unset
    // would fail the comparison.
    std::uint8_t col = 0, row = 0, top = 9, bottom = 9;
    // The cell comparison says nothing about the cursor, so its place and shape are read
    // separately.
    console::Get_Cursor(col, row, top, bottom);
    EXPECT_EQ(std::vector<int>({col, row, top, bottom}), std::vector<int>({7, 3, c.Top, c.Bottom}));
  }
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
    // The listing is saved in a step before F1 is queued, for the last step to compare with once
    // the help box is gone.
    Pick("*.*", {}, {[&] { listing = Snapshot(); }, [this] { device_.Queue_Key(F1); }, [&] {
           EXPECT_EQ(At(4, c.Y).Char, 218);
           EXPECT_EQ(At(58, c.Y).Char, 191);
           EXPECT_EQ(At(4, c.Y + 13).Char, 192);
           EXPECT_EQ(At(58, c.Y + 13).Char, 217);
           EXPECT_EQ(Text(c.Y, 22, 40), " press any key ... ");
           // Adding 128 sets the blink bit of a text-mode attribute; the 11 is the frame colour of
           // the Manager's settings.
           EXPECT_EQ(At(22, c.Y).Attr, Attr(11 + 128, 0));
           EXPECT_EQ(Text(c.Y + 13, 8, 55), " Current:  NAME in ASCENDING order (not zoomed) ");
           EXPECT_EQ(Trimmed(Text(c.Y + 2, 8, 57)), "Alt-D   sort in native DOS order");
           // Without the zoom key its row is left blank and the rows below keep their places.
           EXPECT_EQ(Trimmed(Text(c.Y + 9, 8, 57)), "");  // no zoom key in the Manager
           EXPECT_EQ(Trimmed(Text(c.Y + 12, 8, 57)), "Alt-B   backup to parent directory");
           device_.Queue_Key(Key('x'));  // any key closes it and does nothing else
         },
         [&] { EXPECT_TRUE(Same_Cells(listing, Snapshot())); }});
  }
}

TEST_F(FilePickerTest, SpaceKeepsTheShortViewsRowsAligned) {
  Make_Files(47);  // 48 entries
  List_Folder(folder_.Path());
  // From the detailed view's last entry to the short view: the last page ends with entry
  // 48 on its last row, so Home goes to the first entry of that row.
  Pick("*.*", {End, test_support::Space}, {[] {
         // Forty-eight entries need ten rows of five. The last eight start after two rows, at
         // entry 11, so 48 is in slot 37 and its row begins with 46 in slot 35.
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
         // The bottom corner has moved from row 18 to 25, and row 18 now has the frame's side.
         EXPECT_EQ(At(4, 25).Char, 192);
         EXPECT_EQ(Slot(59), Entry_Name(60));
       },
       [this] { test_support::Queue_Keys(device_, {CtrlEnd, AltZ}); },
       [&] {
         // Back to eight rows: the bar comes onto the last entry shown, and the rows below the
         // box are as they were.
         EXPECT_EQ(At(4, 18).Char, 192);
         // Ctrl-End had put the bar on entry 60, in slot 59. With 40 slots left and the page still
         // starting at entry 1, the bar falls back to 40.
         EXPECT_EQ(Bar(), std::make_pair(Entry_Name(40), 39));
         const auto now = Snapshot();
         // Cells count from 0, so 18 full rows lead to the first cell of row 19, just below the
         // frame.
         const std::size_t belowBox = 18 * platform::PageColumns;
         EXPECT_TRUE(Same_Cells({before.begin() + belowBox, before.end()}, {now.begin() + belowBox, now.end()}));
       }});
}

TEST_F(FilePickerTest, MouseMovesWithinRowsAndItsButtonsChooseOrCancel) {
  device_.Set_Mouse_Present(true);
  device_.Set_Idle_Poll_Limit(20);
  // The mouse is made present before Start, and the Manager's settings come after
  // Init_File_Picker, which sets colours of its own and would overwrite them.
  Start();
  Init_File_Picker();
  Manager_Settings();
  Make_Files(9);
  List_Folder(folder_.Path());
  using Mouse = platform::HeadlessDevice::MouseEvent;
  // Mouse events carry absolute positions, so the column is tracked here across both sets of
  // moves. The first event gives the position from which the later ones count.
  int column = 10;
  device_.Queue_Mouse({Mouse::Move, column, 13});
  const auto move = [&](int cells) {
    column += cells;
    device_.Queue_Mouse({Mouse::Move, column, 13});
  };

  // Right along the first row stops at its last entry; left stops at its first.
  for (int i = 0; i < 5; ++i) move(5);
  // Ten entries make two rows. The 25 cells to the right stop at slot 4 and do not run on into
  // slot 5.
  Pick("*.*", {}, {[] { EXPECT_EQ(Bar().second, 4); },
                   [&] {
                     test_support::Queue_Keys(device_, {Down});
                     // Down leads from slot 4 to 9, and the same distance back to the left stops
                     // at 5, the start of the second row.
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
  // Two clicks are needed: the first leaves the prompt that the typed letter opened, the second
  // leaves the list.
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
  // Styles 6 and 9 have the frames of 1 and 4, five lower, with a shadow added. Style 0 draws
  // blanks.
  const Case cases[] = {{1, 218, 195, 180, false}, {2, 201, 204, 185, false}, {3, 214, 199, 182, false},
                        {4, 213, 198, 181, false}, {6, 218, 195, 180, true},  {9, 213, 198, 181, true},
                        {0, ' ', ' ', ' ', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.Style));
    o.FrameStyle = c.Style;
    // The page is cleared for each style, or the shadow of an earlier one would still be found.
    Page().Fill({' ', 7});
    Compute_Geometry(view);
    Draw_Window(view);
    EXPECT_EQ(At(4, 5).Char, c.Corner);
    EXPECT_EQ(At(4, 9).Char, c.LeftEnd);
    EXPECT_EQ(At(75, 9).Char, c.RightEnd);
    const std::uint8_t shadow = c.Shadow ? 219 : ' ';
    // The frame ends at column 75 and row 18. The shadow lies one cell right and one down, so it
    // starts at row 6 on the right side and at column 5 below, and leaves the cell beside the top
    // corner blank.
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
  // The geometry must be worked out again after an option changes and before the window is drawn
  // from it.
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
  // Each column takes 14 cells and the frame one more: 2 * 14 + 1 = 29, as five columns give 71.
  EXPECT_EQ(view.Right - view.Left, 29);
  EXPECT_EQ(Text(6, view.Left + 2, view.Left + 10), "\x11\xD9 Select");
  // The list holds one folder and no file, so the count is 0.
  EXPECT_EQ(Text(8, view.Left + 2, view.Left + 9), "Files: 0");

  // A long path keeps its end: character 17 and the last W - 4 characters below the frame,
  // W - 3 on it.
  const std::string path = "/a/" + std::string(80, 'b') + "/*.*";
  // The path has 87 characters. For a width of 71 the mark and the last 67 are kept here, and the
  // last 68 on the frame row; a path of 69 still fits uncut.
  EXPECT_EQ(Path_Line(path, 71, false), "\x11" + path.substr(path.size() - 67));
  EXPECT_EQ(Path_Line(path, 71, true), "\x11" + path.substr(path.size() - 68));
  EXPECT_EQ(Path_Line(path.substr(0, 69), 71, false), path.substr(0, 69));
}

TEST_F(FilePickerTest, MonochromeDefaults) {
  device_.Set_Colors(false);
  Start();
  // A value other than the expected 15 is planted first, to show that Init_File_Picker really
  // replaces it.
  FilePickerOptions.FrameFg = 3;
  Init_File_Picker();
  const FilePickerOptionsRecord& o = FilePickerOptions;
  EXPECT_EQ(std::vector<int>({o.FrameFg, o.FrameBg, o.HotFg, o.ListBg, o.ListFg, o.DirFg, o.BarFg, o.BarBg}),
            std::vector<int>({15, 0, 15, 0, 15, 7, 0, 7}));
  EXPECT_EQ(console::MouseColThreshold, 3);
}

}  // namespace
}  // namespace ui
