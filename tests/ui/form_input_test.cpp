#include <gtest/gtest.h>

#include <string>

#include "console/keyboard.h"
#include "tests/support/bios_keys.h"
#include "tests/ui/ui_fixture.h"
#include "ui/form_engine.h"

namespace ui {
namespace {

using test_support::Enter;
using test_support::Esc;
using test_support::Key;

class FormInputTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Init_Form_Engine();
  }
  void TearDown() override {
    Reset_Form_Engine();
    UiTest::TearDown();
  }

  // The Manager's user-name form.
  void Name_Form(std::string& name) {
    Create_Fields(1);
    Add_Field(1, 1, 1, 1, 1, 23, 12);
    Bind_String_Field(1, name, std::string(35, '!'));
    Set_Form_Colors(15, 0, 3, 0, 14, 0);
    Current_Form().FormEscAllowed = false;
    Current_Form().PromptRow = 25;
    Current_Form().MessageFore = 7;
    Set_Accept_Key(13);
    Show_All_Fields();
  }
};

TEST_F(FormInputTest, NameFormUpperCasesAndEnterStores) {
  std::string name;
  Name_Form(name);
  device_.Queue_Text("smith");
  device_.Queue_Key(Enter);
  Run_Form(1);
  EXPECT_EQ(name, "SMITH");
  EXPECT_EQ(Text(12, 23, 28), "SMITH\xFA");
}

}  // namespace
}  // namespace ui
