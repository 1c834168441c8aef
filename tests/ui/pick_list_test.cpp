/*
 * Drives the pick list through a headless device and checks what it leaves behind. Tests queue
 * keys or mouse reports first, then call Pick_List, which takes them until one ends the list;
 * after that they read the screen cells and the Pick globals. The settings are one program-wide
 * record, so the fixture puts the defaults back before and after a test. A finished run shows only
 * its last state, so tests that need the steps between install a hook that notes the bar and the
 * top row.
 */
#include "ui/pick_list.h"

#include <string>
#include <vector>

#include "tests/console/console_fixture.h"
#include "tests/support/bios_keys.h"

namespace ui {
namespace {

using console::Make_Attr;
using Event = platform::HeadlessDevice::MouseEvent;

using test_support::Key;
using test_support::Scan;
using test_support::ScanDown;
using test_support::ScanEnd;
using test_support::ScanHome;
using test_support::ScanPgDn;
using test_support::ScanPgUp;
using test_support::ScanUp;

// What the list showed when a key reached the hook: the state the previous key left.
struct Snapshot {
  // Items count from 1. Top is the item on the window's first row, so the bar's row in the window
  // is Current - Top + 1.
  std::uint8_t Key, Current, Top;
};
std::vector<Snapshot> Snapshots;

// Leaves the key as it is, so recording does not change the run. The top row comes from PickTop,
// since the hook is handed only the key and the bar's item.
void Record_Hook(std::uint8_t& key, std::uint8_t current) {
  Snapshots.push_back({key, current, PickTop});
}

class PickListTest : public console::ConsoleTest {
 protected:
  void SetUp() override {
    // The console comes first: Pick_List_Defaults takes its colours from the screen as it is when
    // called.
    ConsoleTest::SetUp();
    Pick_List_Defaults();
    Snapshots.clear();
  }
  void TearDown() override {
    ConsoleTest::TearDown();
    Pick_List_Defaults();
    PickLastKey = 0;
    PickTags.reset();
  }

  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) items.push_back("Item " + std::to_string(i));
    return items;
  }

  // Queues the keys and Enter, then runs the list.
  void Run(const std::vector<std::string>& items, const std::vector<platform::BiosKey>& keys = {}) {
    test_support::Queue_Keys(device_, keys);
    // Enter goes last and ends the run. Should one of the keys end it sooner, this Enter would
    // stay queued for the next run.
    device_.Queue_Char(13);
    Pick_List(items);
  }

  void Start_With_Mouse() {
    device_.Set_Mouse_Present(true);
    Start();
    console::MouseColThreshold = 3;  // as the file picker leaves it for the run
    device_.Queue_Mouse({Event::Move, 40, 13});  // first report: the terminal's reference cell
  }

  // Column first, then row, both from 1. Text takes the row first, then the first and last column.
  static std::uint8_t Ch(int col, int row) { return At(col, row).Char; }
  static std::uint8_t Attr(int col, int row) { return At(col, row).Attr; }
};

TEST_F(PickListTest, WindowEdgesFollowWidthPositionAndRowCount) {
  // A 0 leaves the choice to the list: centred, top row 7, up to ten rows, width from the longest
  // item. The window is six columns wider than the text, for the frame sides, two bar marks, the
  // tag mark and a blank: width 50 gives 56 columns, from (80 - 56) / 2 = 12 to 67. Items of 6
  // characters give a text width of 7, so 13 columns, 33 to 45.
  struct Case {
    const char* name;
    int items;
    int width, x, y, rows;
    bool anchorLeft;
    int x1, y1, x2, y2;
    std::size_t itemLength = 6;
  } cases[] = {
      {"ten items", 10, 50, 0, 0, 0, true, 12, 7, 67, 18},
      {"more than ten", 40, 50, 0, 0, 0, true, 12, 7, 67, 18},
      {"three items", 3, 50, 0, 0, 0, true, 12, 7, 67, 11},
      {"one item", 1, 50, 0, 0, 0, true, 12, 7, 67, 9},
      {"width from the longest item", 5, 0, 0, 0, 0, true, 33, 7, 45, 13},
      {"left edge given", 5, 10, 5, 3, 0, true, 5, 3, 20, 9},
      {"right edge given", 5, 10, 70, 0, 4, false, 55, 7, 70, 12},
      {"bottom of the screen", 30, 20, 0, 20, 0, true, 27, 20, 52, 25},
      // Too wide or too low to fit: kept on the screen.
      {"items of 80 characters", 3, 0, 0, 0, 0, true, 1, 7, 78, 11, 80},
      {"width too large for the left edge", 3, 50, 40, 0, 0, true, 40, 7, 80, 11},
      {"width too large for the right edge", 3, 50, 30, 0, 0, false, 1, 7, 30, 11},
      {"top row below the screen", 3, 10, 0, 24, 0, true, 32, 23, 47, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh screen for each case, since the checks beside the window expect cells that an
    // earlier window may have covered.
    Start();
    Pick_List_Defaults();
    PickListSettings.PickWidth = static_cast<std::uint8_t>(c.width);
    PickListSettings.PickX = static_cast<std::uint8_t>(c.x);
    PickListSettings.PickY = static_cast<std::uint8_t>(c.y);
    PickListSettings.PickRows = static_cast<std::uint8_t>(c.rows);
    PickListSettings.PickAnchorLeft = c.anchorLeft;
    const std::string item(c.itemLength, 'x');
    Run(std::vector<std::string>(static_cast<std::size_t>(c.items), item));

    EXPECT_EQ(Ch(c.x1, c.y1), 218);
    EXPECT_EQ(Ch(c.x2, c.y1), 191);
    EXPECT_EQ(Ch(c.x1, c.y2), 192);
    EXPECT_EQ(Ch(c.x2, c.y2), 217);
    EXPECT_EQ(Attr(c.x1, c.y1), Make_Attr(14, 1));
    // Inside in the item colours, the first row under the bar.
    const int rows = c.y2 - c.y1 - 1;
    EXPECT_EQ(Attr(c.x1 + 1, c.y1 + 1), Make_Attr(15, 4));
    if (rows > 1) {
      EXPECT_EQ(Attr(c.x1 + 1, c.y2 - 1), Make_Attr(7, 1));
    }
    if (c.x1 > 1) {
      EXPECT_EQ(Attr(c.x1 - 1, c.y1), 7) << "left of the window untouched";
    }
    if (c.x2 < 80) {
      EXPECT_EQ(Attr(c.x2 + 1, c.y1), 7) << "right of the window untouched";
    }
    if (c.y2 < 25) {
      EXPECT_EQ(Attr(c.x1, c.y2 + 1), 7) << "below the window untouched";
    }
    // The rows come from the expected edges: 20 to 25 leaves 4 rows for 30 items, so the lowest
    // cell of the right side is a down arrow (25) instead of the plain side (179).
    const bool scrolling = rows < c.items;
    EXPECT_EQ(Ch(c.x2, c.y2 - 1), scrolling ? 25 : 179);
  }
}

// The hot letter is the first capital of an item, wherever it stands. Off the bar it has its own
// colour; an item without a capital has none.
TEST_F(PickListTest, ItemLinesShowHotLetterBarMarksAndTagMark) {
  PickListSettings.PickWidth = 12;  // window columns 31 to 48; item text from column 35
  const std::vector<std::string> items{"first", "the Second", "Third one", "no capital"};
  // Tag the first item, move the bar to the third.
  Run(items, {Key(' '), Scan(ScanDown), Scan(ScanDown)});

  const std::uint8_t normal = Make_Attr(7, 1);
  const std::uint8_t letter = Make_Attr(15, 1);
  const std::uint8_t bar = Make_Attr(15, 4);
  // A line is left mark, tag mark, blank, twelve columns of text and right mark. The outer marks,
  // 16 and 17, appear on the bar's line only.
  EXPECT_EQ(Text(8, 32, 47), " \xFB first        ");  // tagged, no capital
  EXPECT_EQ(Text(9, 32, 47), "   the Second   ");
  EXPECT_EQ(Text(10, 32, 47), "\x10  Third one   \x11");
  EXPECT_EQ(Text(11, 32, 47), "   no capital   ");
  for (int col = 32; col <= 47; ++col) {
    SCOPED_TRACE(col);
    EXPECT_EQ(Attr(col, 8), normal);
    EXPECT_EQ(Attr(col, 9), col == 39 ? letter : normal);  // 'S', fifth character
    EXPECT_EQ(Attr(col, 10), bar);                          // no hot letter on the bar
    EXPECT_EQ(Attr(col, 11), normal);
  }
}

TEST_F(PickListTest, HotLetterBeyondTheWidthIsNotShownButStillJumps) {
  PickListSettings.PickWidth = 4;  // window columns 35 to 44; item text from column 39
  const std::vector<std::string> items{"Abc", "abcdeF", "abcD"};
  Run(items, {Key('f')});
  EXPECT_EQ(PickCurrent, 2);
  Run(items);
  for (int col = 36; col <= 43; ++col) EXPECT_EQ(Attr(col, 9), Make_Attr(7, 1)) << col;
  // F is the sixth character: unclipped it would land in column 39 + 5 = 44, the right side of the
  // frame.
  EXPECT_EQ(Ch(44, 9), 179) << "nothing drawn over the frame";
  EXPECT_EQ(Attr(42, 10), Make_Attr(15, 1)) << "a hot letter in the last column of the text";
}

TEST_F(PickListTest, DefaultsFollowTheScreenAtTheTimeTheyAreSet) {
  // Every field as a caller may leave it.
  PickListSettings = {5, 6, false, 3, 30, false, 2, 11, 0, 9, 3, 0, 1, 7, ' ', ' ', '*', false,
                      PickKeySet().set('q'), PickKeySet().set('T'), Record_Hook};
  PickTop = PickCurrent = 9;
  Pick_List_Defaults();
  const PickListSettingsRecord& s = PickListSettings;
  const auto fields = [] {  // s names the program-wide record: nothing to capture
    return std::vector<int>{s.PickX, s.PickY, s.PickAnchorLeft, s.PickRows, s.PickWidth,
                            s.PickEscAllowed, s.PickFrameStyle, s.PickFrameFg, s.PickFrameBg,
                            s.PickLetterFg, s.PickItemFg, s.PickItemBg, s.PickBarFg, s.PickBarBg,
                            s.PickLeftMark, s.PickRightMark, s.PickTagMark, s.PickTagging};
  };
  EXPECT_EQ(fields(), (std::vector<int>{0, 0, 1, 0, 0, 1, 1, 14, 1, 15, 7, 1, 15, 4, 16, 17, 251, 1}));
  EXPECT_EQ(s.PickHook, nullptr);
  EXPECT_EQ(PickTop, 1);
  EXPECT_EQ(PickCurrent, 1);
  EXPECT_EQ(s.PickExitKeys.count(), 2u);
  EXPECT_TRUE(s.PickExitKeys[13] && s.PickExitKeys[133]);
  EXPECT_EQ(s.PickTagKeys.count(), 1u);
  EXPECT_TRUE(s.PickTagKeys[32]);

  // Without colours the frame turns to 15 on 0 and the item and bar backgrounds to 0; the other
  // fields keep the same defaults.
  device_.Set_Colors(false);
  Start();
  EXPECT_EQ(s.PickFrameBg, 1) << "the colours are taken only when the defaults are set";
  Pick_List_Defaults();
  EXPECT_EQ(fields(), (std::vector<int>{0, 0, 1, 0, 0, 1, 1, 15, 0, 15, 7, 0, 15, 0, 16, 17, 251, 1}));
}

// By default at most ten rows are shown, so three items fit and twenty scroll. In the short list
// the third Down goes from 3 to 1; in the long one the bar stays at either end.
TEST_F(PickListTest, ArrowKeysWrapOnlyInAListThatDoesNotScroll) {
  struct Case {
    const char* name;
    int items;
    std::vector<platform::BiosKey> keys;
    int current;
  } cases[] = {
      {"down past the last of three", 3, {Scan(ScanDown), Scan(ScanDown), Scan(ScanDown)}, 1},
      {"up from the first of three", 3, {Scan(ScanUp)}, 3},
      {"up from the first of twenty", 20, {Scan(ScanUp)}, 1},
      {"down from the last of twenty", 20, {Scan(ScanEnd), Scan(ScanDown)}, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(Numbered(c.items), c.keys);
    EXPECT_EQ(PickCurrent, c.current);
  }
}

// The wheel has key codes of its own, 128 up and 129 down. A notch at either end of a list that
// fits leaves the bar there, where an arrow key would wrap.
TEST_F(PickListTest, MouseMovesNeverWrap) {
  Start_With_Mouse();
  device_.Queue_Mouse({Event::Wheel, -1});
  device_.Queue_Char(13);
  Pick_List(Numbered(3));
  EXPECT_EQ(PickCurrent, 1);

  device_.Queue_Scan(ScanEnd);
  device_.Queue_Mouse({Event::Wheel, 1});
  device_.Queue_Char(13);
  Pick_List(Numbered(3));
  EXPECT_EQ(PickCurrent, 3);
}

TEST_F(PickListTest, EachWheelNotchMovesTheBarOneLine) {
  Start_With_Mouse();
  PickListSettings.PickHook = Record_Hook;
  device_.Queue_Char('5');  // a key the list ignores, to see the state before the wheel
  device_.Queue_Mouse({Event::Wheel, 1});
  device_.Queue_Char('.');
  device_.Queue_Mouse({Event::Wheel, 1});
  device_.Queue_Char('.');
  device_.Queue_Mouse({Event::Wheel, -1});
  device_.Queue_Char(13);
  Pick_List(Numbered(20));

  std::vector<int> keys, currents;
  for (const Snapshot& s : Snapshots) {
    keys.push_back(s.Key);
    currents.push_back(s.Current);
  }
  // The hook runs before the key acts: the first 129 is noted with the bar on 1, and the '.' after
  // it with the bar on 2.
  EXPECT_EQ(keys, (std::vector<int>{'5', 129, '.', 129, '.', 128, 13}));
  EXPECT_EQ(currents, (std::vector<int>{1, 1, 2, 2, 3, 3, 2}));
}

TEST_F(PickListTest, ScrollArrowsShowWhatIsOffTheWindow) {
  // Ten rows of twenty items; the arrows sit in the right side of the frame, column 52.
  PickListSettings.PickWidth = 20;
  PickListSettings.PickHook = Record_Hook;
  // Ten Downs take the bar from item 1 to 11, one past the tenth row, so the window scrolls by one
  // and starts at 2. End shows the last ten, with 20 - 10 + 1 = 11 at the top. An arrow (24 up, 25
  // down) stands only where items are hidden on that side.
  struct Case {
    std::vector<platform::BiosKey> keys;
    int top;
    std::uint8_t up, down;
  } cases[] = {
      {{}, 1, 179, 25},
      {std::vector<platform::BiosKey>(10, Scan(ScanDown)), 2, 24, 25},
      {{Scan(ScanEnd)}, 11, 24, 179},
      {{Scan(ScanEnd), Scan(ScanHome)}, 1, 179, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.top);
    Run(Numbered(20), c.keys);
    EXPECT_EQ(PickTop, c.top);
    EXPECT_EQ(Ch(52, 8), c.up);
    EXPECT_EQ(Ch(52, 17), c.down);
    EXPECT_EQ(Attr(52, 8), Make_Attr(14, 1));
    EXPECT_EQ(Attr(52, 17), Make_Attr(14, 1));
    EXPECT_EQ(Text(8, 31, 50), console::Fit_Left("Item " + std::to_string(c.top), 20, ' '))
        << "rows redrawn";
  }

  // The sides follow the frame style.
  PickListSettings.PickFrameStyle = 2;
  Run(Numbered(20), {Scan(ScanEnd)});
  EXPECT_EQ(Ch(52, 8), 24);
  EXPECT_EQ(Ch(52, 17), 186);
}

TEST_F(PickListTest, PagingKeysInALongListAndAShortOne) {
  PickListSettings.PickHook = Record_Hook;
  const platform::BiosKey up = Scan(ScanUp), pgUp = Scan(ScanPgUp), pgDn = Scan(ScanPgDn),
                          home = Scan(ScanHome), end = Scan(ScanEnd);
  struct Step {
    platform::BiosKey key;
    int current, top;
  };
  // With 45 items in ten rows the highest top is 45 - 10 + 1 = 36. A page key moves bar and top by
  // ten and holds each to its own limit: PgDn from bar 31, top 31 gives bar 41 but top 36, and
  // PgUp from bar 14, top 6 gives bar 4, top 1.
  const std::vector<Step> longList{
      {pgDn, 11, 11}, {pgDn, 21, 21}, {pgDn, 31, 31},
      {pgDn, 41, 36},  // a full last page rather than rows past the end
      {pgDn, 45, 36}, {pgUp, 35, 26}, {home, 1, 1},   {end, 45, 36}, {up, 44, 36},
      {pgUp, 34, 26}, {pgUp, 24, 16}, {pgUp, 14, 6},
      {pgUp, 4, 1},  // the top cannot go back a whole page
      {pgUp, 1, 1},   {end, 45, 36}, {end, 45, 36}, {home, 1, 1}, {home, 1, 1},
      {pgDn, 11, 11}, {up, 10, 10},  // Up past the first row scrolls back one
      {pgUp, 1, 1},                  // the bar exactly one page down
  };
  const std::vector<Step> shortList{{pgDn, 5, 1}, {pgDn, 5, 1}, {pgUp, 1, 1}, {end, 5, 1},
                                    {home, 1, 1}};
  for (const auto& [count, steps] : {std::pair{45, longList}, std::pair{5, shortList}}) {
    SCOPED_TRACE(count);
    Snapshots.clear();
    std::vector<platform::BiosKey> keys;
    for (const Step& step : steps) keys.push_back(step.key);
    Run(Numbered(count), keys);
    // One snapshot for each key and one for the closing Enter. Snapshot 0 is the start, so the
    // effect of step i is in snapshot i + 1.
    ASSERT_EQ(Snapshots.size(), steps.size() + 1);
    for (std::size_t i = 0; i < steps.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Snapshots[i + 1].Current, steps[i].current);
      EXPECT_EQ(Snapshots[i + 1].Top, steps[i].top);
    }
  }
  // The short list ran last and ended on Home. Its window spans columns 33 to 45, so the left mark
  // is in 34.
  EXPECT_EQ(Ch(34, 8), 16) << "the bar is on the first row";
}

TEST_F(PickListTest, LetterJumpFindsTheNextItemWithThatHotLetter) {
  // Index i holds item i + 1. The hot letters are A at 1, 12 and 20, C at 4 and 24, D at 10 and B
  // at 22; the items left as numbered have I.
  std::vector<std::string> items = Numbered(25);
  items[0] = "Alpha";
  items[2] = "cherry";  // no capital: never reached
  items[3] = "the Cat";
  items[11] = "Apple";
  items[19] = "Avocado";
  items[21] = "Banana";
  items[23] = "Carrot";
  items[9] = "Date";
  // The search starts after the current item and takes either case. A target in the window moves
  // only the bar; one outside it becomes the first row, up to top 25 - 10 + 1 = 16. For c, C, c:
  // item 4 is visible, 24 gives top 16, then the search wraps to 4, now above the window, so the
  // top is 4.
  struct Case {
    const char* name;
    std::vector<platform::BiosKey> keys;
    int current, top;
  } cases[] = {
      {"letter of the current item only", {Key('b'), Key('b')}, 22, 16},
      {"visible item, no scroll", {Key('c')}, 4, 1},
      {"on the last visible row, no scroll", {Key('d')}, 10, 1},
      {"below the window: on the first row", {Key('a')}, 12, 12},
      {"near the end: the last page full", {Key('b')}, 22, 16},
      {"visible after a scroll: the bar moves", {Key('a'), Key('a')}, 20, 12},
      {"wraps to the start", {Key('c'), Key('C'), Key('c')}, 4, 4},
      {"no item has the letter", {Key('z')}, 1, 1},
      {"I of the numbered items", {Key('i')}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run(items, c.keys);
    EXPECT_EQ(PickCurrent, c.current);
    EXPECT_EQ(PickTop, c.top);
  }
}

TEST_F(PickListTest, EscAndTheRightButtonEndTheListOnlyWhenAllowed) {
  Start_With_Mouse();
  const std::vector<std::string> items = Numbered(3);
  for (bool allowed : {true, false}) {
    SCOPED_TRACE(allowed);
    PickListSettings.PickEscAllowed = allowed;
    device_.Queue_Char(27);
    // An Esc that is not allowed is passed over, so Enter has to end the run.
    if (!allowed) device_.Queue_Char(13);
    Pick_List(items);
    EXPECT_EQ(PickLastKey, allowed ? 27 : 13);

    device_.Queue_Mouse({Event::Down, platform::MouseRight});
    device_.Queue_Mouse({Event::Up, platform::MouseRight});
    if (!allowed) device_.Queue_Char(13);
    Pick_List(items);
    EXPECT_EQ(PickLastKey, allowed ? 132 : 13);
  }
  // The left button ends it by default.
  PickListSettings.PickEscAllowed = true;
  device_.Queue_Mouse({Event::Down, platform::MouseLeft});
  device_.Queue_Mouse({Event::Up, platform::MouseLeft});
  Pick_List(items);
  EXPECT_EQ(PickLastKey, 133);
  EXPECT_TRUE(device_.Script_Empty());
}

TEST_F(PickListTest, TagKeysToggleWithoutMovingTheBarAndTagsStartClearedEachCall) {
  const std::vector<std::string> items = Numbered(5);
  // Tags 1 and 3, then tags 4 and untags it again, with the bar staying on 4.
  Run(items, {Key(' '), Scan(ScanDown), Scan(ScanDown), Key(' '), Scan(ScanDown), Key(' '),
              Key(' ')});
  EXPECT_EQ(PickLastKey, 13);
  EXPECT_EQ(PickCurrent, 4);
  EXPECT_EQ(PickTags.count(), 2u);
  EXPECT_TRUE(PickTags[1] && PickTags[3]);
  // Item n is on row n + 7; the left mark is in column 34 and the tag mark in 35.
  EXPECT_EQ(Ch(35, 8), 251);
  EXPECT_EQ(Ch(35, 11), ' ') << "tagged twice: no mark";
  EXPECT_EQ(Ch(34, 11), 16) << "bar still on the item";

  Run(items);
  EXPECT_EQ(PickTags.count(), 0u);
  EXPECT_EQ(PickCurrent, 1);
  EXPECT_EQ(Ch(35, 8), ' ');

  // Tag keys do nothing while tagging is off; Space is no other key either.
  PickListSettings.PickTagging = false;
  Run(items, {Key(' ')});
  EXPECT_EQ(PickTags.count(), 0u);
}

TEST_F(PickListTest, RemovalListSettings) {
  PickListSettings.PickItemFg = 7;
  PickListSettings.PickItemBg = 0;
  PickListSettings.PickFrameStyle = 2;
  PickListSettings.PickFrameFg = 11;
  PickListSettings.PickFrameBg = 0;
  PickListSettings.PickWidth = 50;
  PickListSettings.PickEscAllowed = false;
  PickListSettings.PickBarFg = 1;
  PickListSettings.PickBarBg = 7;
  PickListSettings.PickLeftMark = ' ';
  PickListSettings.PickRightMark = ' ';
  PickListSettings.PickTagMark = 251;
  PickListSettings.PickTagging = true;
  // The left button is among the default exit keys; without this reset its click below would end
  // the list.
  PickListSettings.PickExitKeys.reset();
  PickListSettings.PickExitKeys.set(13);
  PickListSettings.PickTagKeys.reset();
  for (char key : {' ', 'T', 't'}) PickListSettings.PickTagKeys.set(static_cast<std::uint8_t>(key));

  const std::vector<std::string> lines{"ARCHIVE.ZIP   -  GUEST", "NOTES.TXT     -  TED",
                                       "TOOLS.ZIP     -  GUEST"};
  // T tags rather than jumps to the line starting with it; Esc, the left button and a
  // letter that is nobody's hot letter change nothing.
  Start_With_Mouse();
  device_.Queue_Char('T');
  device_.Queue_Scan(ScanDown);
  device_.Queue_Char('t');
  device_.Queue_Char('t');
  device_.Queue_Char(27);
  device_.Queue_Mouse({Event::Down, platform::MouseLeft});
  device_.Queue_Mouse({Event::Up, platform::MouseLeft});
  device_.Queue_Scan(ScanDown);
  device_.Queue_Char(' ');
  device_.Queue_Char(13);
  Pick_List(lines);

  EXPECT_EQ(PickLastKey, 13);
  EXPECT_EQ(PickCurrent, 3);
  EXPECT_TRUE(PickTags[1] && !PickTags[2] && PickTags[3]);
  EXPECT_EQ(Ch(12, 7), 201);
  EXPECT_EQ(Ch(67, 11), 188);
  EXPECT_EQ(Attr(12, 7), Make_Attr(11, 0));
  EXPECT_EQ(Text(10, 13, 66), " \xFB TOOLS.ZIP     -  GUEST" + std::string(29, ' '));
  EXPECT_EQ(Attr(13, 10), Make_Attr(1, 7));
  EXPECT_EQ(Text(8, 13, 16), " \xFB A");
  EXPECT_EQ(Attr(16, 8), Make_Attr(15, 0));  // hot letter on black
}

TEST_F(PickListTest, ExitKeysComeBeforeTheZeroKeyAndTagKeysBeforeTheOthers) {
  // The hook turns '~' into 0, which no key gives.
  PickListSettings.PickHook = [](std::uint8_t& key, std::uint8_t) {
    if (key == '~') key = 0;
  };
  // A key is tried as an exit key, dropped if it is 0, then tried as a tag key, and only then gets
  // its usual meaning. So 0 can end the list but never tag, Esc as a tag key tags instead of
  // ending the list, and with tagging off b jumps to Beta.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> exitKeys, tagKeys;
    bool tagging;
    std::string keys;
    int lastKey, current;
    bool tagged;
  } cases[] = {
      {"an exit key that is also a tag key", {13, ' '}, {' '}, true, " ", ' ', 1, false},
      {"0 as an exit key", {0, 13}, {}, true, "~", 0, 1, false},
      {"0 as a tag key", {13}, {0}, true, "~\r", 13, 1, false},
      {"Esc as a tag key", {13}, {27}, true, "\x1b\r", 13, 1, true},
      {"a letter as a tag key while tagging is off", {13}, {'b'}, false, "b\r", 13, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PickListSettings.PickExitKeys.reset();
    for (std::uint8_t key : c.exitKeys) PickListSettings.PickExitKeys.set(key);
    PickListSettings.PickTagKeys.reset();
    for (std::uint8_t key : c.tagKeys) PickListSettings.PickTagKeys.set(key);
    PickListSettings.PickTagging = c.tagging;
    // The keys carry their own Enter where one is needed, so a case that ends on its exit key
    // leaves the script empty.
    device_.Queue_Text(c.keys);
    Pick_List(std::vector<std::string>{"Alpha", "Beta", "Gamma"});
    EXPECT_TRUE(device_.Script_Empty());
    EXPECT_EQ(PickLastKey, c.lastKey);
    EXPECT_EQ(PickCurrent, c.current);
    EXPECT_EQ(PickTags[1], c.tagged);
  }
}

TEST_F(PickListTest, HookSeesEveryKeyAndMayChangeIt) {
  PickListSettings.PickHook = [](std::uint8_t& key, std::uint8_t current) {
    Snapshots.push_back({key, current, PickTop});
    if (key == 'x') key = 208;   // another Down
    if (key == 'q') key = 13;    // ends the list as Enter would
    if (key == 'I') key = 0;     // swallowed, not a letter jump
  };
  Snapshots.clear();
  device_.Queue_Text("xxIx");
  device_.Queue_Scan(ScanDown);
  device_.Queue_Char('q');
  Pick_List(Numbered(10));
  EXPECT_EQ(PickCurrent, 5);
  EXPECT_EQ(PickLastKey, 13);
  std::vector<int> currents;
  for (const Snapshot& s : Snapshots) currents.push_back(s.Current);
  EXPECT_EQ(currents, (std::vector<int>{1, 2, 3, 3, 4, 5}));
}

TEST_F(PickListTest, NoItemsReturnsAtOnceAndOnly255AreListed) {
  // Old results, to show that an empty list overwrites both. No key is queued, so the call has to
  // return without waiting for one.
  PickLastKey = 99;
  PickTags.set(4);
  Pick_List({});
  EXPECT_EQ(PickLastKey, 0);
  EXPECT_EQ(PickTags.count(), 0u);
  EXPECT_EQ(Text(7), std::string(80, ' '));
  EXPECT_EQ(device_.Shows(), 0);

  // Item numbers are one byte, so the list stops at 255; the last page then starts at 255 - 10 + 1
  // = 246.
  Run(Numbered(300), {Scan(ScanEnd)});
  EXPECT_EQ(PickCurrent, 255);
  EXPECT_EQ(PickTop, 246);
  Run(Numbered(300), {Scan(ScanUp)});
  EXPECT_EQ(PickCurrent, 1) << "scrolls, so no wrap";
}

}  // namespace
}  // namespace ui
