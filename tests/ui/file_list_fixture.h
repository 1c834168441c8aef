// A folder read into the picker's list, for the list tests of both systems.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/free_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"
#include "ui/file_list.h"

namespace ui {
namespace list_test {

using test_support::Local_Time;

inline std::vector<std::string> Names(const FileList& list, bool ascending = true) {
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= list.Count(); ++i) names.push_back(list.Entry_At(i, ascending).FullName);
  return names;
}

using Strings = std::vector<std::string>;

class FileListTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::Set_Free_Memory_For_Test(std::nullopt); }

  void Make_File(const std::string& name, std::uintmax_t size = 0, std::time_t when = 0) const {
    test_support::Make_Sized_File(folder_ / name, size, when);
  }
  void Make_Dir(const std::string& name) const { ASSERT_TRUE(std::filesystem::create_directory(folder_ / name)); }

  // A reading as the picker makes it by default: folders, then files of Mask.
  void Read(std::string_view mask = "*.*", std::uint8_t attr = 0x31, bool folders = true) {
    Read_Passes(list_, folder_.Path(), mask, attr, folders, outOfMemory_, [this] { ++progress_; });
  }

  test_support::TempFolder folder_;
  FileList list_;
  bool outOfMemory_ = false;
  int progress_ = 0;
};

}  // namespace list_test
}  // namespace ui
