/*
 * Checks the per-user temporary folder and the test for a folder that takes files. The fixture
 * points TMP at a fresh folder and works out the expected name from the Windows user name; each
 * test then calls the functions against it.
 */
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/file_names.h"
#include "platform/windows/win32_files.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

// The user's temporary folder follows TMP, so each case gets a fresh one.
class PrivateFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TMP");
    // The value is copied before _putenv_s, which may invalidate the pointer from getenv.
    saved_ = old != nullptr ? old : "";
    _putenv_s("TMP", base_.Path().c_str());
    wchar_t user[257] = {};
    DWORD size = 257;
    ASSERT_TRUE(GetUserNameW(user, &size));
    folder_ = base_.Path() + "givro_check-" + Utf8_Path(user);
  }
  void TearDown() override { _putenv_s("TMP", saved_.c_str()); }

  // Destroyed only after TearDown, so TMP no longer points here when the folder goes.
  test_support::TempFolder base_;
  std::string saved_;
  std::string folder_;
};

TEST_F(PrivateFolderTest, IsMadeOnceAndUsedAgain) {
  EXPECT_EQ(Private_Temp_Folder("givro_check"), folder_ + "\\");
  EXPECT_TRUE(std::filesystem::is_directory(folder_));
  EXPECT_EQ(Private_Temp_Folder("givro_check"), folder_ + "\\");
  EXPECT_TRUE(Folder_Writable(folder_));
  EXPECT_TRUE(std::filesystem::is_empty(folder_));  // the check leaves nothing behind
}

TEST_F(PrivateFolderTest, SomethingElseAtTheNameIsRefused) {
  test_support::Write_File(folder_, "");
  EXPECT_EQ(Private_Temp_Folder("givro_check"), "");
  std::filesystem::remove(folder_);
  std::error_code error;
  std::filesystem::create_directory_symlink(base_.Path(), folder_, error);
  // Windows may refuse to create symbolic links without the right privilege; the check is then
  // left out.
  if (!error) {
    EXPECT_EQ(Private_Temp_Folder("givro_check"), "");
  }
}

TEST_F(PrivateFolderTest, FolderWritableNeedsAFolderThatTakesFiles) {
  EXPECT_TRUE(Folder_Writable(base_.Path()));
  EXPECT_FALSE(Folder_Writable(base_ / "missing"));
}

}  // namespace
}  // namespace platform
