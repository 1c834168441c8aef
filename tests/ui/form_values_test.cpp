/*
 * Checks how a field turns a variable of each kind into text, judges an edited text and writes it
 * back. The fixture keeps one field and one variable per kind, and the tests bind that same field
 * again for each case. Most of them put a text straight into FieldText and call Check_Field or
 * Store_Field on their own; the last test goes through the input loop. Check_Field waits for a key
 * when it refuses a text, so the answer must be queued before the call. Storing does no checking
 * of its own.
 */
#include "ui/form_values.h"

#include <gtest/gtest.h>

#include <string>

#include "console/string_utilities.h"
#include "tests/support/bios_keys.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dates.h"
#include "ui/form_engine.h"

namespace ui {
namespace {

using test_support::Esc;
using test_support::Key;
using test_support::Scan;

constexpr platform::BiosKey F10 = Scan(0x44);
constexpr std::uint8_t FieldColumn = 10, FieldRow = 5;
constexpr const char* InvalidNumber = "Invalid number - press any key ... and make correction!";

// The bounds come as finished text, so numbers, reals and dates share it. The fixed words take 63
// characters, which leaves 17 for both bounds on an 80-column row.
std::string Range_Text(const std::string& low, const std::string& high) {
  return "Error value must be in the range " + low + " to " + high + " - press any key & correct";
}
// The two blanks after the format name are part of the message compared.
std::string Format_Text(const std::string& name) {
  return "Error format is " + name + "  - press any key ... and make correction!";
}

// A started engine with one field at (10, 5); the variables of every kind live here.
class FormValuesTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // A prompt where none belongs fails the case instead of ending the run.
    device_.On_Script_Exhausted([this] {
      ADD_FAILURE() << "a key was read that the case did not give";
      // The key lets the waiting prompt return, so the cases after the failed one still run.
      device_.Queue_Key(Key('x'));
    });
    Init_Form_Engine();
    Create_Fields(1);
    Add_Field(1, 1, 1, 1, 1, FieldColumn, FieldRow);
  }
  void TearDown() override {
    // The field points at the variables of this object, so the form is given up while they still
    // exist.
    Reset_Form_Engine();
    UiTest::TearDown();
  }

  // Picks the variable and the bind call that belong to the kind, with max in front of min as the
  // bind calls take them. The casts would cut a bound that does not fit, so a case must give
  // bounds the kind can hold.
  void Bind_Whole(FieldKind kind, std::int32_t max, std::int32_t min) {
    switch (kind) {
      case KindByte:
        Bind_Byte_Field(1, byte_, "###", static_cast<std::uint8_t>(max), static_cast<std::uint8_t>(min));
        break;
      case KindWord:
        Bind_Word_Field(1, word_, "######", static_cast<std::uint16_t>(max), static_cast<std::uint16_t>(min));
        break;
      case KindInt:
        Bind_Int_Field(1, int_, "######", static_cast<std::int16_t>(max), static_cast<std::int16_t>(min));
        break;
      default:
        Bind_Long_Field(1, long_, "###########", max, min);
        break;
    }
  }

  struct Outcome {
    std::uint8_t Result;
    std::string Prompt;  // the prompt row while the prompt waited; empty when none showed
  };
  // Check_Field on Text. A prompt is answered with Answer; one missing leaves the key queued.
  Outcome Check(const std::string& text, bool expectPrompt, platform::BiosKey answer = Key('x')) {
    // Set directly, so the text may hold characters and lengths that typing into the picture would
    // not allow.
    Form_Field(1).FieldText = text;
    const int beeps = device_.Beeps();
    // Queued beforehand because Check_Field does not return until the prompt has its key.
    if (expectPrompt) device_.Queue_Key(answer);
    const std::uint8_t result = Check_Field(1);
    // An expected prompt must have taken the key, and without one nothing may be left. A prompt
    // that was not expected is caught by the handler set in SetUp.
    EXPECT_TRUE(device_.Script_Empty()) << "'" << text << "': no prompt took the key";
    if (!expectPrompt) return {result, ""};
    EXPECT_EQ(device_.Beeps(), beeps + 1) << "'" << text << "'";
    // The shown page still holds what stood on the screen when the prompt waited, so it can be
    // read although Check_Field has put the covered cells back.
    return {result, device_.Shown_Page().Row_Text(Current_Form().PromptRow)};
  }
  // A prompt fills the whole row, so it is compared with all 80 columns including the blanks.
  static std::string Centred(const std::string& text) { return console::Fit_Center(text, 80, ' '); }

 public:
  // Public because the lambdas in the case tables reach these through a FormValuesTest reference,
  // which a test class derived from it may not do with protected members.
  std::uint8_t byte_ = 0;
  std::uint16_t word_ = 0;
  std::int16_t int_ = 0;
  std::int32_t long_ = 0;
  double real_ = 0;
  std::uint16_t date_ = 0;
};

TEST_F(FormValuesTest, WholeNumberChecks) {
  struct Case {
    FieldKind kind;
    std::int32_t max, min;
    // Decides what an empty text means. When it is on, the text counts as 0 and must lie in the
    // range, so "" passes for -1 to 10 and fails for 1 to 10. When it is off, it is no number.
    bool zeroAsBlank;
    const char* text;
    std::string prompt;  // empty: valid
  } cases[] = {
      {KindByte, 100, 1, true, "0", Range_Text("1", "100")},
      {KindByte, 100, 1, true, "1", ""},
      {KindByte, 100, 1, true, "100", ""},
      {KindByte, 100, 1, true, "101", Range_Text("1", "100")},
      {KindByte, 255, 0, true, "256", Range_Text("0", "255")},
      {KindInt, 5, -5, true, "-", InvalidNumber},
      {KindInt, 5, -5, true, "-5", ""},
      {KindInt, 5, -5, true, "-6", Range_Text("-5", "5")},
      {KindInt, 5, -5, true, "1-", InvalidNumber},
      {KindInt, 5, -5, true, "1e1", InvalidNumber},
      {KindInt, 32767, -32768, true, "40000", Range_Text("-32768", "32767")},
      // An empty text that means zero still has to lie in the range.
      {KindInt, 10, 1, true, "", Range_Text("1", "10")},
      {KindInt, 10, -1, true, "", ""},
      {KindInt, 10, -1, false, "", InvalidNumber},
      {KindWord, 65535, 0, true, "65535", ""},
      {KindWord, 65535, 0, true, "065535", ""},
      {KindWord, 65535, 0, true, "65536", Range_Text("0", "65535")},
      {KindWord, 65535, 0, true, "065536", Range_Text("0", "65535")},
      {KindLong, 2147483647, -2147483647 - 1, true, "-2147483648", ""},
      {KindLong, 2147483647, -2147483647 - 1, true, "2147483647", ""},
      // Past 32 bits is no number at all, not a value out of range.
      {KindLong, 2147483647, -2147483647 - 1, true, "2147483648", InvalidNumber},
      {KindLong, 2147483647, -2147483647 - 1, true, "12a", InvalidNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " '" << c.text << "'");
    // The value is compared before it is narrowed to the kind: 256 in a byte field and 40000 in an
    // int field are out of range instead of wrapping round to something valid.
    Bind_Whole(c.kind, c.max, c.min);
    Form_Field(1).ZeroAsBlank = c.zeroAsBlank;
    // Takes away the other way for an empty text to pass, so ZeroAsBlank alone decides.
    Form_Field(1).EmptyAllowed = false;
    const Outcome outcome = Check(c.text, !c.prompt.empty());
    EXPECT_EQ(outcome.Result, c.prompt.empty() ? 0 : 1);
    if (!c.prompt.empty()) {
      EXPECT_EQ(outcome.Prompt, Centred(c.prompt));
    }
  }
}

TEST_F(FormValuesTest, PromptSitsOnPromptRowInMessageColoursAndGoesAway) {
  Bind_Byte_Field(1, byte_, "###", 100, 1);
  Current_Form().PromptRow = 25;
  Current_Form().MessageFore = 7;
  Current_Form().MessageBack = 0;
  // Gives the cells under the prompt known contents, so the comparison at the end shows that every
  // one of them came back.
  Paint_Pattern();
  const auto before = Snapshot();
  const Outcome outcome = Check("0", true);
  EXPECT_EQ(outcome.Result, 1);
  const std::string text = Range_Text("1", "100");
  EXPECT_EQ(outcome.Prompt, Centred(text));
  // The text has 67 characters, so (80 - 67) / 2 + 1 = 7 is its first column, and it ends in
  // column 73.
  const std::size_t first = (80 - text.size()) / 2 + 1;
  EXPECT_EQ(outcome.Prompt.substr(first - 1, text.size()), text);
  // Columns 1 and 80 lie outside the text, so this shows that the colours cover the whole row.
  for (int x : {1, 40, 80}) EXPECT_EQ(device_.Shown_Page().At(x, 25).Attr, Attr(7, 0)) << x;
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
}

// The long-text rule on its own: a bound set by hand above what the kind holds still stops a
// text beyond the kind's limit, while leading zeros pass it.
TEST_F(FormValuesTest, LimitTextStopsLongTextsBeyondTheKind) {
  Bind_Byte_Field(1, byte_, "####", 255, 0);
  // Set on the field itself because the byte bind call cannot take a bound above 255.
  Form_Field(1).MaxValue = 1000;
  // 300 lies within 0 to 1000, so it is the byte's own limit that refuses it, while the message
  // names the bounds of the field.
  EXPECT_EQ(Check("300", true).Prompt, Centred(Range_Text("0", "1000")));
  EXPECT_EQ(Check("0300", false).Result, 0);
  EXPECT_EQ(Check("99", false).Result, 0);
}

TEST_F(FormValuesTest, RealsWithFreeDecimals) {
  // The picture has no point, so the typed text brings its own, as in "-.5". The 2 decimals are
  // still used to write the bounds in the message.
  Bind_Real_Field(1, real_, "##########", 1e30, -1e30, 2);
  EXPECT_EQ(Check("1e2", false).Result, 0);
  EXPECT_EQ(Check("-.5", false).Result, 0);
  EXPECT_EQ(Check("1.2.3", true).Prompt, Centred(InvalidNumber));
  // Too large for a real: refused, where storing it would have given 0.
  EXPECT_EQ(Check("1e999", true).Prompt, Centred(InvalidNumber));
  // Bounds this wide make the range text pass 80 characters; it is cut there.
  const std::string full = Range_Text(console::Real_To_Text(-1e30, 2), console::Real_To_Text(1e30, 2));
  ASSERT_GT(full.size(), 80u);
  // 2e30 is a valid real and fails on the range alone.
  EXPECT_EQ(Check("2e30", true).Prompt, full.substr(0, 80));
}

TEST_F(FormValuesTest, DateChecks) {
  struct Case {
    std::uint8_t format;
    // Dates are day numbers with 0 for 01/01/1900. A hundred years of 365 days plus 24 leap days
    // give 36524 for 01/01/2000, and 365 days more give 36889 for 12/31/2000.
    std::uint16_t max, min;
    // With or without separators. 1900 was no leap year and 2000 was, so 29 February fails in the
    // one and passes in the other. A year 99 is 1999, below a minimum of 01/01/2000.
    const char* text;
    // A bound of 0 counts as no date and is written blank, with just the separator of the format
    // left: "  /    " for MM/YYYY.
    std::string prompt;
  } cases[] = {
      {1, 65378, 0, "022995", Format_Text("MM/DD/YY")},
      {1, 65378, 0, "022996", ""},
      {1, 65378, 0, "02/29/96", ""},
      {2, 65378, 0, "02291900", Format_Text("MM/DD/YYYY")},
      {2, 65378, 0, "02292000", ""},
      {2, 65378, 0, "01011900", ""},
      {3, 65378, 0, "1395", Format_Text("MM/YY")},
      {6, 65378, 0, "31042000", Format_Text("DD/MM/YYYY")},
      // The bounds are named as dates of the field's format.
      {1, 36889, 36524, "123199", Range_Text("01/01/00", "12/31/00")},
      {1, 36889, 36524, "010100", ""},
      {1, 36889, 36524, "010101", Range_Text("01/01/00", "12/31/00")},
      {4, 36889, 0, "012001", Range_Text("  /    ", "12/2000")},
      // Blank means no date, which is no valid text when blanks are not allowed.
      {1, 65378, 0, "", Format_Text("MM/DD/YY")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "format " << int(c.format) << " '" << c.text << "'");
    // One picture serves all formats, as the text does not go through it here.
    Bind_Date_Field(1, date_, "##/##/####", c.format, c.max, c.min);
    // Otherwise the empty text would pass before its format is looked at.
    Form_Field(1).EmptyAllowed = false;
    const Outcome outcome = Check(c.text, !c.prompt.empty());
    EXPECT_EQ(outcome.Result, c.prompt.empty() ? 0 : 1);
    if (!c.prompt.empty()) {
      EXPECT_EQ(outcome.Prompt, Centred(c.prompt));
    }
  }
}

TEST_F(FormValuesTest, LoadingTexts) {
  struct Case {
    const char* what;
    // Sets the variable first and then binds, since binding loads the text from it. The lambdas
    // capture nothing, so they fit a plain function pointer and get the fixture as an argument.
    void (*bind)(FormValuesTest&);
    bool zeroAsBlank;
    // A picture with a point takes digits only, so 12.5 in "###.##" loads as "1250" and a zero
    // shown as such as "000". A date of 0 is blank even with ZeroAsBlank off.
    const char* text;
  } cases[] = {
      {"byte 0", [](FormValuesTest& t) { t.byte_ = 0; Bind_Byte_Field(1, t.byte_, "###", 255, 0); }, true, ""},
      {"byte 0", [](FormValuesTest& t) { t.byte_ = 0; Bind_Byte_Field(1, t.byte_, "###", 255, 0); }, false, "0"},
      {"byte 255", [](FormValuesTest& t) { t.byte_ = 255; Bind_Byte_Field(1, t.byte_, "###", 255, 0); }, true, "255"},
      {"word 65535",
       [](FormValuesTest& t) { t.word_ = 65535; Bind_Word_Field(1, t.word_, "#####", 65535, 0); }, true, "65535"},
      {"int -5", [](FormValuesTest& t) { t.int_ = -5; Bind_Int_Field(1, t.int_, "#####", 5, -5); }, true, "-5"},
      {"long min",
       [](FormValuesTest& t) { t.long_ = -2147483647 - 1; Bind_Long_Field(1, t.long_, "###########", 0, t.long_); },
       true, "-2147483648"},
      {"real 12.5 in 2 decimals",
       [](FormValuesTest& t) { t.real_ = 12.5; Bind_Real_Field(1, t.real_, "###.##", 100, 0, 2); }, true, "1250"},
      {"real 12.5 free",
       [](FormValuesTest& t) { t.real_ = 12.5; Bind_Real_Field(1, t.real_, "######", 100, 0, 255); }, true, "12.5"},
      {"real 3 no decimals",
       [](FormValuesTest& t) { t.real_ = 3; Bind_Real_Field(1, t.real_, "###", 100, 0, 0); }, true, "3"},
      {"real 0", [](FormValuesTest& t) { t.real_ = 0; Bind_Real_Field(1, t.real_, "###.##", 100, 0, 2); }, true, ""},
      {"real 0", [](FormValuesTest& t) { t.real_ = 0; Bind_Real_Field(1, t.real_, "###.##", 100, 0, 2); }, false,
       "000"},
      {"date 36524 DD/MM/YY",
       [](FormValuesTest& t) { t.date_ = 36524; Bind_Date_Field(1, t.date_, "##/##/##", 5, 65378, 0); }, true,
       "010100"},
      {"date 36524 MM/DD/YYYY",
       [](FormValuesTest& t) { t.date_ = 36524; Bind_Date_Field(1, t.date_, "##/##/####", 2, 65378, 0); }, true,
       "01012000"},
      {"date 0", [](FormValuesTest& t) { t.date_ = 0; Bind_Date_Field(1, t.date_, "##/##/##", 1, 65378, 0); }, false,
       ""},
  };
  for (const Case& c : cases) {
    // Binding gives the defaults (ZeroAsBlank on) only once; a second binding keeps the
    // option set here, which the text must follow.
    c.bind(*this);
    Form_Field(1).ZeroAsBlank = c.zeroAsBlank;
    c.bind(*this);
    EXPECT_EQ(Form_Field(1).FieldText, c.text) << c.what << (c.zeroAsBlank ? " blank" : "");
    // Asked for directly, the text must be the same as the one the binding put into the field.
    EXPECT_EQ(Load_Field_Text(1), c.text) << c.what;
  }
}

TEST_F(FormValuesTest, BindingStoresTheKindData) {
  Bind_Int_Field(1, int_, "######", 300, -300);
  EXPECT_EQ(Form_Field(1).Kind, KindInt);
  EXPECT_EQ(Form_Field(1).Target.Int, &int_);
  EXPECT_EQ(Form_Field(1).MaxValue, 300);
  EXPECT_EQ(Form_Field(1).MinValue, -300);
  EXPECT_EQ(Form_Field(1).InputLength, 6);
  Bind_Real_Field(1, real_, "###.##", 99.5, -1.25, 2);
  // Binding to another kind clears the old pointer, so the field does not go on pointing at the
  // former variable.
  EXPECT_EQ(Form_Field(1).Target.Int, nullptr);
  EXPECT_EQ(Form_Field(1).Target.Real, &real_);
  EXPECT_EQ(Form_Field(1).MaxReal, 99.5);
  EXPECT_EQ(Form_Field(1).MinReal, -1.25);
  EXPECT_EQ(Form_Field(1).Decimals, 2);
  Bind_Date_Field(1, date_, "##/##", 3, 40000, 100);
  EXPECT_EQ(Form_Field(1).Kind, KindDate);
  // A date is kept as a day number in 16 bits and so uses the same pointer as a word.
  EXPECT_EQ(Form_Field(1).Target.Word, &date_);
  EXPECT_EQ(Form_Field(1).DateFormat, 3);
  EXPECT_EQ(Form_Field(1).MaxDate, 40000);
  EXPECT_EQ(Form_Field(1).MinDate, 100);
}

TEST_F(FormValuesTest, Storing) {
  struct Case {
    const char* what;
    void (*bind)(FormValuesTest&);
    const char* text;
    // Reads the variable as a double, which holds each value used here exactly, so one table can
    // serve every kind and compare with plain equality.
    double (*value)(const FormValuesTest&);
    // For 0795 the day is taken as the first: 95 years of 365 days and 23 leap days give 34698 for
    // 01/01/1995, and the 181 days up to 1 July make 34879.
    double expected;
  } cases[] = {
      {"byte keeps the low 8 bits", [](FormValuesTest& t) { Bind_Byte_Field(1, t.byte_, "###", 255, 0); }, "300",
       [](const FormValuesTest& t) { return double(t.byte_); }, 44},
      {"word", [](FormValuesTest& t) { Bind_Word_Field(1, t.word_, "#####", 65535, 0); }, "65535",
       [](const FormValuesTest& t) { return double(t.word_); }, 65535},
      {"int", [](FormValuesTest& t) { Bind_Int_Field(1, t.int_, "#####", 5, -5); }, "-5",
       [](const FormValuesTest& t) { return double(t.int_); }, -5},
      {"long", [](FormValuesTest& t) { Bind_Long_Field(1, t.long_, "###########", 0, 0); }, "-2147483648",
       [](const FormValuesTest& t) { return double(t.long_); }, -2147483648.0},
      {"empty whole number", [](FormValuesTest& t) { t.int_ = 9; Bind_Int_Field(1, t.int_, "#####", 5, -5); }, "",
       [](const FormValuesTest& t) { return double(t.int_); }, 0},
      {"date MM/YY", [](FormValuesTest& t) { Bind_Date_Field(1, t.date_, "##/##", 3, 65378, 0); }, "0795",
       [](const FormValuesTest& t) { return double(t.date_); }, 34879},
      {"date of the first day",
       [](FormValuesTest& t) { t.date_ = 9; Bind_Date_Field(1, t.date_, "##/##/####", 2, 65378, 0); }, "01011900",
       [](const FormValuesTest& t) { return double(t.date_); }, 0},
      {"empty date", [](FormValuesTest& t) { t.date_ = 9; Bind_Date_Field(1, t.date_, "##/##/##", 1, 65378, 0); },
       "", [](const FormValuesTest& t) { return double(t.date_); }, 0},
      {"real with free decimals",
       [](FormValuesTest& t) { Bind_Real_Field(1, t.real_, "########", 100, -100, 255); }, "-.5",
       [](const FormValuesTest& t) { return t.real_; }, -0.5},
      {"empty real", [](FormValuesTest& t) { t.real_ = 9; Bind_Real_Field(1, t.real_, "###.##", 100, 0, 2); }, "",
       [](const FormValuesTest& t) { return t.real_; }, 0},
  };
  for (const Case& c : cases) {
    c.bind(*this);
    // Set after binding, which has just overwritten it with the variable's value.
    Form_Field(1).FieldText = c.text;
    // Stores without asking for the range: 300 in a byte leaves 300 - 256 = 44, and the long case
    // is stored although its bounds are 0 and 0. Keeping such texts out is the work of
    // Check_Field.
    Store_Field(1);
    EXPECT_EQ(c.value(*this), c.expected) << c.what;
  }
  // The first day stored is also no date: it comes back blank.
  Bind_Date_Field(1, date_, "##/##/####", 2, 65378, 0);
  EXPECT_EQ(Form_Field(1).FieldText, "");
}

// Fixed decimals: the text holds the digits only and the picture's "." places the point, so
// the field is right-justified like a calculator.
TEST_F(FormValuesTest, RealsWithFixedDecimalsInARightJustifiedPicture) {
  real_ = 12.5;
  Bind_Real_Field(1, real_, "###.##", 100, 0, 2);
  Form_Field(1).RightJustify = true;
  Form_Field(1).EmptyAllowed = false;
  Show_All_Fields();
  EXPECT_EQ(Form_Field(1).FieldText, "1250");
  // Four digits fill the five positions from the right, so the first one stays unfilled. The
  // literal is split in two because a hex escape goes on for as long as hex digits follow, and
  // would take the "12" as part of it.
  EXPECT_EQ(Text(FieldRow, FieldColumn, FieldColumn + 5), "\xFA" "12.50");

  struct Case {
    const char* text;
    std::string prompt;
    double stored;  // when valid
  } cases[] = {
      {"1250", "", 12.5},
      {"10000", "", 100},
      // Without its leading zeros 0.05 merges to '   . 5', which is no number.
      {"5", InvalidNumber, 0},
      {"10001", Range_Text("0.00", "100.00"), 0},
      {"12-50", InvalidNumber, 0},
      {"", "", 0},  // a blank field is zero
  };
  // The digits are laid into the picture from the right before they are read: "10001" becomes
  // 100.01 and is too large, "10000" becomes 100.00 and just fits, and "12-50" becomes 12-.50,
  // which is no number.
  for (const Case& c : cases) {
    const Outcome outcome = Check(c.text, !c.prompt.empty());
    EXPECT_EQ(outcome.Result, c.prompt.empty() ? 0 : 1) << "'" << c.text << "'";
    if (!c.prompt.empty()) {
      EXPECT_EQ(outcome.Prompt, Centred(c.prompt)) << "'" << c.text << "'";
      // A refused text is not stored, as the input loop would not store it either.
      continue;
    }
    Store_Field(1);
    EXPECT_DOUBLE_EQ(real_, c.stored) << "'" << c.text << "'";
  }

  // A blank that is zero must still lie in the range.
  Form_Field(1).MinReal = 1;
  EXPECT_EQ(Check("", true).Prompt, Centred(Range_Text("1.00", "100.00")));
}

// Through the input loop: a text that fails its check is edited, the form's accept key
// (F10) raises the prompt, and Esc there brings back the variable's value with the cursor
// after it, where any other key leaves the edit as it was.
TEST_F(FormValuesTest, EscInAPromptPutsTheValueBack) {
  struct Case {
    const char* what;
    void (*bind)(FormValuesTest&);
    const char* typed;
    const char* loaded;
    // After Esc the cursor stands behind the loaded text: "7" gives index 2 and column 10 + 1 =
    // 11. The six digits of the date fill the field, so the index stays 6, and two slashes before
    // it put the column at 10 + 5 + 2 = 17.
    std::uint8_t cursorIndex, cursorCol;
  } cases[] = {
      {"range", [](FormValuesTest& t) { t.byte_ = 7; Bind_Byte_Field(1, t.byte_, "###", 100, 1); }, "700", "7", 2,
       11},
      {"invalid number", [](FormValuesTest& t) { t.int_ = -3; Bind_Int_Field(1, t.int_, "######", 10, -10); }, "-",
       "-3", 3, 12},
      // A full field: the cursor stays on the last placeholder, after the literals.
      {"date format",
       [](FormValuesTest& t) { t.date_ = 36524; Bind_Date_Field(1, t.date_, "##/##/##", 1, 65378, 0); }, "022995",
       "010100", 6, 17},
  };
  for (const Case& c : cases) {
    for (const bool esc : {true, false}) {
      SCOPED_TRACE(::testing::Message() << c.what << (esc ? " Esc" : " other key"));
      // SetUp has already made a field, and each round needs a new one without the text, cursor
      // and options of the round before.
      Dispose_fields();
      Create_Fields(1);
      Add_Field(1, 1, 1, 1, 1, FieldColumn, FieldRow);
      c.bind(*this);
      // Makes the first typed character replace the loaded text. Without it the keys would be
      // added to it, and the full date field would refuse them.
      Form_Field(1).EraseOnFirstKey = true;
      // Each case binds one of the three variables, so the sum shows a change in whichever it is.
      // It is taken after binding, which sets the variable.
      const double before = byte_ + int_ + date_;
      device_.Queue_Text(c.typed);
      device_.Queue_Key(F10);
      device_.Queue_Key(esc ? Esc : Key('x'));
      device_.Queue_Key(Esc);  // ends the form
      Run_Form(1);
      // Had Esc in the prompt also ended the form, the last Esc would still be in the queue.
      ASSERT_TRUE(device_.Script_Empty());
      const FormField& field = Form_Field(1);
      EXPECT_EQ(field.FieldText, esc ? c.loaded : c.typed);
      if (esc) {
        EXPECT_EQ(field.CursorIndex, c.cursorIndex);
        EXPECT_EQ(field.CursorCol, c.cursorCol);
      }
      EXPECT_EQ(byte_ + int_ + date_, before) << "the variable is left alone";
    }
  }
}

}  // namespace
}  // namespace ui
