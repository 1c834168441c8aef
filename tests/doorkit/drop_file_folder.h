// A fresh folder for the drop-file tests, with the node variables unset around each test.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace doorkit_test {

class DropFileFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("SBBSNNUM");
    unsetenv("TASK");
  }
  void TearDown() override { SetUp(); }
  test_support::TempFolder folder_;
};

}  // namespace doorkit_test
