// A started console on a headless device, reset after every test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/headless_device.h"

namespace console {

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    Reset_Console();
    platform::Install_Screen_Device(nullptr);
  }

  // Starts (again) with the device as the test set it up.
  void Start() {
    Reset_Console();
    platform::Install_Screen_Device(&device_);
    Start_Console();
  }

  static platform::TextPage& Page() { return Screen_Page(); }
  static const Cell& At(int col, int row) { return Screen_Page().At(col, row); }
  // Characters of columns First..Last of a row.
  static std::string Text(int row, int first = 1, int last = ScreenColumns) {
    return Screen_Page().Row_Text(row).substr(first - 1, last - first + 1);
  }

  platform::HeadlessDevice device_;
};

}  // namespace console
