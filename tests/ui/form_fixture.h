// The UI fixture with the form engine started, and reset after every test.
#pragma once

#include <string>
#include <string_view>

#include "tests/ui/ui_fixture.h"
#include "ui/form_engine.h"

namespace ui {

class FormTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Init_Form_Engine();
  }
  void TearDown() override {
    Reset_Form_Engine();
    UiTest::TearDown();
  }

  // One text field at (10, 5), its neighbours itself.
  static void One_Field_Form(std::string& value, std::string_view picture) {
    Create_Fields(1);
    Add_Field(1, 1, 1, 1, 1, 10, 5);
    Bind_String_Field(1, value, picture);
  }
};

}  // namespace ui
