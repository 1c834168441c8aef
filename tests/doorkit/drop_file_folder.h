// A fresh folder for the drop-file tests, with the node variables unset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

#include "doorkit/drop_files.h"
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

  // A drop file that cannot be read: the file written in the folder (none when File is
  // empty), what the host passes, and the one-line reason the door gives.
  struct Failure {
    const char* File;
    std::string Contents;
    std::string Argument;
    std::string Error;
  };
  void Expect_Failures(std::span<const Failure> cases) const {
    for (const Failure& c : cases) {
      SCOPED_TRACE(c.Argument + " holding " + c.File);
      if (*c.File != '\0') test_support::Write_File(folder_ / c.File, c.Contents);
      const auto result = doorkit::ReadDropFile(c.Argument);
      EXPECT_FALSE(result.Data);
      EXPECT_EQ(result.Error, c.Error);
      if (*c.File != '\0') std::remove((folder_ / c.File).c_str());
    }
  }

  test_support::TempFolder folder_;
};

}  // namespace doorkit_test
