/*
 * Checks what Read_Key returns, and how it sets LastKeyExtended, for keys, characters and mouse
 * events scripted on the headless device. A plain 'k' queued behind mouse input shows that nothing
 * else was pending, since a stray code would come out before it. Mouse tests begin with
 * Start_With_Mouse, which restarts the console with a mouse present. The idle hooks capture
 * nothing and reach the device through HookDevice.
 */
#include <string>

#include "console_fixture.h"

namespace console {
namespace {

using Event = platform::HeadlessDevice::MouseEvent;

// Adds a scripted pointer to the console fixture. column_ and row_ hold the cell last reported and
// run on through a test, because only the difference between two reports moves the pointer.
class KeyboardTest : public ConsoleTest {
 protected:
  void Start_With_Mouse() {
    device_.Set_Mouse_Present(true);
    // The mouse must be present before this restart for the console to find it. The threshold is
    // set afterwards because start-up puts it at 1; the row threshold keeps that 1.
    Start();
    MouseColThreshold = 3;  // as the file picker leaves it for the run
    reported_ = false;
  }
  // Moves the pointer by whole cells; the terminal reports cells, the driver moves the
  // pointer by their difference.
  void Queue_Move(int columns, int rows) {
    // The first report only gives later ones a cell to differ from: Queue_Move(0, -1) in a new
    // test queues (40, 13) and then (40, 12).
    if (!reported_) device_.Queue_Mouse({Event::Move, column_, row_});
    reported_ = true;
    column_ += columns;
    row_ += rows;
    device_.Queue_Mouse({Event::Move, column_, row_});
  }

  bool reported_ = false;
  int column_ = 40;
  int row_ = 13;
};

TEST_F(KeyboardTest, ExtendedKeysMapByTheTable) {
  // Up to scan code 7Fh the expected code is the scan code plus 128, as F1 shows: 59 + 128 = 187.
  // From 80h on that would no longer fit a byte, and the code is the scan code plus 6: F11 is 133
  // + 6 = 139. Codes can therefore coincide, as Alt-E and Alt-F12 do at 146.
  struct Case {
    const char* key;
    std::uint8_t scan, code;
  } cases[] = {
      {"Shift-Tab", 0x0F, 143}, {"Alt-Q", 0x10, 144},     {"Alt-P", 0x19, 153},
      {"Alt-A", 0x1E, 158},     {"Alt-L", 0x26, 166},     {"Alt-M", 0x32, 178},
      {"F1", 0x3B, 187},        {"F10", 0x44, 196},       {"Up", 0x48, 200},
      {"Down", 0x50, 208},      {"Left", 0x4B, 203},      {"Right", 0x4D, 205},
      {"Home", 0x47, 199},      {"End", 0x4F, 207},       {"PgUp", 0x49, 201},
      {"PgDn", 0x51, 209},      {"Ins", 0x52, 210},       {"Del", 0x53, 211},
      {"Ctrl-Home", 0x77, 247}, {"Ctrl-End", 0x75, 245},  {"Alt-D", 0x20, 160},
      {"Alt-N", 0x31, 177},     {"Alt-E", 0x12, 146},     {"Alt-S", 0x1F, 159},
      {"Alt-T", 0x14, 148},     {"Alt-O", 0x18, 152},     {"Alt-Z", 0x2C, 172},
      {"Alt-C", 0x2E, 174},     {"Alt-B", 0x30, 176},     {"Alt-8", 0x7F, 255},
      {"Alt-9", 0x80, 134},     {"Ctrl-PgUp", 0x84, 138}, {"F11", 0x85, 139},
      {"F12", 0x86, 140},       {"Alt-F11", 0x8B, 145},   {"Alt-F12", 0x8C, 146},
  };
  for (const Case& c : cases) {
    device_.Queue_Scan(c.scan);
    // Cleared so that the check below proves this read set it, not the case before.
    LastKeyExtended = false;
    EXPECT_EQ(Read_Key(), c.code) << c.key;
    EXPECT_TRUE(LastKeyExtended) << c.key;
  }
}

TEST_F(KeyboardTest, ScanCodesOutsideTheTableAreSwallowed) {
  // Alt-Enter (1Ch) among them; each is followed by the key Read_Key must return.
  const std::uint8_t dropped[] = {0x00, 0x01, 0x0E, 0x1A, 0x1C, 0x1D, 0x27, 0x2B, 0x33,
                                  0x3A, 0x45, 0x46, 0x4A, 0x4C, 0x4E, 0x8D, 0xA0, 0xFF};
  for (std::uint8_t scan : dropped) {
    device_.Queue_Scan(scan);
    // Two in a row, so one call of Read_Key has to go on dropping until a real key comes.
    device_.Queue_Scan(scan);
    device_.Queue_Char('x');
    EXPECT_EQ(Read_Key(), 'x') << int(scan);
    EXPECT_FALSE(LastKeyExtended) << int(scan);
    EXPECT_TRUE(device_.Script_Empty());
  }
}

TEST_F(KeyboardTest, TypedCharactersComeAsThemselves) {
  device_.Queue_Text("a\r\x1B\x08");
  // The same value as F1's code below; only LastKeyExtended tells the two apart.
  device_.Queue_Char(187);
  device_.Queue_Scan(0x3B);
  for (std::uint8_t expected : {'a', '\r', '\x1B', '\x08'}) {
    EXPECT_EQ(Read_Key(), expected);
    EXPECT_FALSE(LastKeyExtended);
  }
  EXPECT_EQ(Read_Key(), 187);  // the box character
  EXPECT_FALSE(LastKeyExtended);
  EXPECT_EQ(Read_Key(), 187);  // F1
  EXPECT_TRUE(LastKeyExtended);
}

TEST_F(KeyboardTest, WithoutAMouseItIsAPlainKeyboardWaitThatShowsThePage) {
  EXPECT_FALSE(MousePresent);
  // These clicks must not come out as codes, since start-up found no mouse.
  device_.Queue_Mouse({Event::Down, platform::MouseLeft});
  device_.Queue_Mouse({Event::Up, platform::MouseLeft});
  device_.Queue_Char('k');
  const int shows = device_.Shows();
  EXPECT_EQ(Read_Key(), 'k');
  EXPECT_GT(device_.Shows(), shows);
  EXPECT_EQ(device_.Elapsed_Ms(), 0);  // waited on input, not in timed polls
  EXPECT_EQ(device_.Mouse().State().PixelX, 0);  // the pointer was never placed
}

TEST_F(KeyboardTest, MouseThresholdsAfterStartUp) {
  device_.Set_Mouse_Present(true);
  Start();
  EXPECT_TRUE(MousePresent);
  EXPECT_EQ(MouseRowThreshold, 1);
  EXPECT_EQ(MouseColThreshold, 1);
}

TEST_F(KeyboardTest, PointerMovementPastTheThresholds) {
  // The cases fit a centre at (40, 13), one cell right of and below the rest cell, and a code once
  // the distance exceeds the threshold. Column 37 is 3 away and gives nothing, 36 is 4 away and
  // gives MouseLeftMove. Rows have threshold 1, so from row 12 one step up is enough, while down
  // takes three.
  struct Case {
    int columns, rows;  // from the rest cell (39, 12)
    std::uint8_t code;  // 0: none, the key that follows comes
  } cases[] = {
      {0, 0, 0},
      {0, -1, MouseUp},         // row 11
      {0, 2, 0},                // row 14
      {0, 3, MouseDown},        // row 15
      {-2, 0, 0},               // column 37
      {-3, 0, MouseLeftMove},   // column 36
      {4, 0, 0},                // column 43
      {5, 0, MouseRightMove},   // column 44
      {5, 3, MouseDown},        // rows are tested first
      {-3, -1, MouseUp},
  };
  Start_With_Mouse();
  for (const Case& c : cases) {
    // Each case is an offset from the rest cell, so it counts on the read starting with the
    // pointer there.
    Queue_Move(c.columns, c.rows);
    device_.Queue_Char('k');
    SCOPED_TRACE(std::to_string(c.columns) + "," + std::to_string(c.rows));
    const std::uint8_t code = Read_Key();
    if (c.code == 0) {
      EXPECT_EQ(code, 'k');
      EXPECT_FALSE(LastKeyExtended);
    } else {
      EXPECT_EQ(code, c.code);
      EXPECT_TRUE(LastKeyExtended);
      EXPECT_EQ(Read_Key(), 'k');  // re-centred, the pointer is at rest again
    }
  }
}

TEST_F(KeyboardTest, SmallMovesAddUpOverOneWait) {
  Start_With_Mouse();
  // Three reports of one row each take the pointer from row 12 to 15, two past the centre at 13.
  // Neither of the first two would give a code alone.
  for (int i = 0; i < 3; ++i) Queue_Move(0, 1);
  EXPECT_EQ(Read_Key(), MouseDown);
  // The pointer rests one cell above the centre it is measured from; a wheel notch still
  // gives one code either way.
  device_.Queue_Mouse({Event::Wheel, -1});
  EXPECT_EQ(Read_Key(), MouseUp);
  device_.Queue_Mouse({Event::Wheel, 1});
  EXPECT_EQ(Read_Key(), MouseDown);
  device_.Queue_Char('k');
  EXPECT_EQ(Read_Key(), 'k');
}

TEST_F(KeyboardTest, ClicksGiveOneButtonCodeEach) {
  Start_With_Mouse();
  // A press and its release together must give one code, not one for each.
  device_.Queue_Mouse({Event::Down, platform::MouseLeft});
  device_.Queue_Mouse({Event::Up, platform::MouseLeft});
  device_.Queue_Mouse({Event::Down, platform::MouseRight});
  device_.Queue_Mouse({Event::Up, platform::MouseRight});
  device_.Queue_Char('k');
  EXPECT_EQ(Read_Key(), MouseLeftButton);
  EXPECT_TRUE(LastKeyExtended);
  EXPECT_EQ(Read_Key(), MouseRightButton);
  EXPECT_EQ(Read_Key(), 'k');
  EXPECT_EQ(device_.Mouse().Presses(platform::MouseLeft), 0);  // drained
}

TEST_F(KeyboardTest, AHeldButtonRepeatsEvery200Ms) {
  Start_With_Mouse();
  device_.Queue_Mouse({Event::Down, platform::MouseLeft});
  for (int i = 0; i < 3; ++i) {
    const long before = device_.Elapsed_Ms();
    EXPECT_EQ(Read_Key(), MouseLeftButton) << i;
    EXPECT_GE(device_.Elapsed_Ms() - before, 200) << i;
    // Less than two waits of 200 ms, so no second wait went into the same code.
    EXPECT_LT(device_.Elapsed_Ms() - before, 400) << i;
  }
  // Released directly, since a button still held would go on repeating ahead of the 'k'.
  device_.Mouse().Button_Up(platform::MouseLeft);
  device_.Queue_Char('k');
  EXPECT_EQ(Read_Key(), 'k');
}

TEST_F(KeyboardTest, BothButtonsTogetherGiveNothing) {
  Start_With_Mouse();
  // Pressed directly, not scripted, so both are already down at the first poll.
  device_.Mouse().Button_Down(platform::MouseLeft);
  device_.Mouse().Button_Down(platform::MouseRight);
  device_.Queue_Char('k');
  EXPECT_EQ(Read_Key(), 'k');
}

// Each test that uses this points it at its own fixture's device before installing the hook,
// because gtest builds a new fixture for every test.
platform::HeadlessDevice* HookDevice = nullptr;
int IdleCalls = 0;

TEST_F(KeyboardTest, MovementReplacesAButtonOfTheSamePoll) {
  Start_With_Mouse();
  HookDevice = &device_;
  IdleHook = [] {
    HookDevice->Mouse().Button_Down(platform::MouseLeft);
    // The first report sets the starting cell, the second lies three rows lower, which is just
    // enough for MouseDown.
    HookDevice->Mouse().Moved_To(40, 13);
    HookDevice->Mouse().Moved_To(40, 16);
  };
  EXPECT_EQ(Read_Key(), MouseDown);
  EXPECT_GE(device_.Elapsed_Ms(), 200);  // the button's wait was still made
}

TEST_F(KeyboardTest, HooksSeeEveryPollAndTheFinalCode) {
  Start_With_Mouse();
  IdleCalls = 0;
  HookDevice = &device_;
  // Each call draws its count; the page shown while the wait goes on must have it.
  IdleHook = [] {
    // The first call has no earlier count to look for; the second must find '1' already shown.
    if (IdleCalls > 0) {
      EXPECT_EQ(HookDevice->Shown_Page().At(1, 1).Char, '0' + IdleCalls);
    }
    Write_At(1, 1, 7, std::string(1, static_cast<char>('0' + ++IdleCalls)));
  };
  KeyHook = [](std::uint8_t& key) { key = key == 'a' ? 'b' : key; };
  // This report is too little for a code but takes up a poll of its own, so the 'a' comes with the
  // second idle call.
  device_.Queue_Mouse({Event::Move, 1, 1});
  device_.Queue_Char('a');
  EXPECT_EQ(Read_Key(), 'b');
  EXPECT_EQ(IdleCalls, 2);
  EXPECT_EQ(device_.Shown_Page().At(1, 1).Char, '2');

  Init_Keyboard();  // back to the do-nothing hooks
  device_.Queue_Char('a');
  EXPECT_EQ(Read_Key(), 'a');
  EXPECT_EQ(IdleCalls, 2);
}

// With no device there is no input to wait for, so Esc has to come back at once. This test does
// not use the fixture and therefore resets the console itself, before and after.
TEST(KeyboardNoDeviceTest, ReadKeyWithoutADeviceGivesEsc) {
  Reset_Console();
  platform::Install_Screen_Device(nullptr);
  Start_Console();
  EXPECT_FALSE(MousePresent);
  EXPECT_EQ(Read_Key(), 27);
  Reset_Console();
}

}  // namespace
}  // namespace console
