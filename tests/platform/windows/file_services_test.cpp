// What only Windows has: device names in every folder, names without case, sharing modes,
// and a rename over a file that others hold open.
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/own_file.h"
#include "platform/record_file.h"
#include "platform/same_path.h"
#include "platform/shared_folder.h"
#include "platform/text_file.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::Read_File;
using test_support::TempFolder;
using test_support::Write_File;
using Record = std::array<std::uint8_t, 4>;

TEST(WindowsFilesTest, DeviceNamesAreRefusedAndNoDeviceIsOpened) {
  TempFolder folder;
  for (const char* name : {"NUL", "CON", "con.txt", "COM1", "LPT2.LST", "AUX", "PRN.DAT", "NUL .x"}) {
    SCOPED_TRACE(name);
    RecordFile file(4);
    EXPECT_EQ(file.Open(folder / name), DosAccessDenied);
    EXPECT_EQ(file.Create(folder / name), DosAccessDenied);
    EXPECT_NE(Describe_Last_File_Failure().find("No such device"), std::string::npos) << Describe_Last_File_Failure();
    TextFileWriter out;
    EXPECT_EQ(out.Create(folder / name), DosAccessDenied);
    std::string text;
    EXPECT_EQ(Read_Text_File(folder / name, text), DosAccessDenied);
  }
  // Names that only start like a device are files.
  RecordFile file(4);
  EXPECT_EQ(file.Create(folder / "CONFIG.DAT"), 0);
  EXPECT_EQ(file.Create(folder / "COM10"), 0);
}

TEST(WindowsFilesTest, PathsThatDifferInCaseOrSeparatorNameOneFile) {
  const struct {
    std::string A, B;
    bool Same;
  } cases[] = {
      {"C:\\FILES\\A.ZIP", "c:\\files\\a.zip", true},
      {"C:\\FILES\\A.ZIP", "C:/FILES/A.ZIP", true},
      {"C:\\FILES\\\x8E.ZIP", "c:\\files\\\x84.zip", true},  // Ä and ä as code page 437 stores them
      {"C:\\FILES\\A.ZIP", "C:\\FILES\\B.ZIP", false},
      {"C:\\FILES\\A.ZIP", "C:\\FILES\\A.ZIP ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Same_Path(c.A, c.B), c.Same) << c.A << " / " << c.B;
    EXPECT_EQ(Path_Key(c.A) == Path_Key(c.B), c.Same) << c.A << " / " << c.B;
  }
}

TEST(WindowsFilesTest, AFileAnotherProgramHoldsAloneGivesDosError32) {
  TempFolder folder;
  Write_File(folder / "GIVRO.DAT", "abcd");
  std::wstring wide = std::filesystem::path(folder / "GIVRO.DAT").wstring();
  const HANDLE alone = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(alone, INVALID_HANDLE_VALUE);
  RecordFile file(4);
  EXPECT_EQ(file.Open(folder / "GIVRO.DAT"), DosSharingViolation);
  EXPECT_NE(Describe_Last_File_Failure().find("in use by another program"), std::string::npos)
      << Describe_Last_File_Failure();
  CloseHandle(alone);
  EXPECT_EQ(file.Open(folder / "GIVRO.DAT"), 0);
}

// The Manager keeps GIVRO.DAT open while a door renames its new queue over it; the Manager
// goes on reading the file it has until it opens the name again.
TEST(WindowsFilesTest, ReplaceWorksWhileAnotherHandleReads) {
  TempFolder folder;
  Write_File(folder / "GIVRO.DAT", "oldrecd2");
  RecordFile reader(4), writer(4);
  ASSERT_EQ(reader.Open(folder / "GIVRO.DAT"), 0);
  ASSERT_EQ(writer.Open(folder / "GIVRO.DAT"), 0);
  Write_File(folder / "NEW.TMP", "new!");
  ASSERT_EQ(Rename_File(folder / "NEW.TMP", folder / "GIVRO.DAT"), 0) << Describe_Last_File_Failure();
  EXPECT_EQ(Read_File(folder / "GIVRO.DAT"), "new!");
  EXPECT_FALSE(File_Exists(folder / "NEW.TMP"));
  EXPECT_FALSE(reader.Is_Named_By(folder / "GIVRO.DAT"));
  Record got{};
  ASSERT_EQ(reader.Seek(1), 0);
  ASSERT_EQ(reader.Read(got), 0);
  EXPECT_EQ(got, (Record{'e', 'c', 'd', '2'}));
  ASSERT_EQ(reader.Close(), 0);
  ASSERT_EQ(reader.Open(folder / "GIVRO.DAT"), 0);
  EXPECT_TRUE(reader.Is_Named_By(folder / "GIVRO.DAT"));
  // The old file, moved aside, goes with the last handle on it.
  ASSERT_EQ(writer.Close(), 0);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "GIVRO.DAT");
  }
  EXPECT_EQ(entries, 1);
}

TEST(WindowsFilesTest, AFileWithTwoNamesIsReadButNotWritten) {
  TempFolder folder;
  Write_File(folder / "GIVRO.CFG", "abcd");
  std::filesystem::create_hard_link(folder / "GIVRO.CFG", folder / "ELSEWHERE");
  RecordFile file(4);
  EXPECT_EQ(file.Open(folder / "GIVRO.CFG"), DosAccessDenied);
  EXPECT_NE(Describe_Last_File_Failure().find("has more than one name"), std::string::npos)
      << Describe_Last_File_Failure();
  EXPECT_EQ(file.Open_For_Reading(folder / "GIVRO.CFG"), 0);
}

// A live process's own file: nobody deletes it, but the driver can write it by name.
TEST(WindowsFilesTest, AnOwnFileCannotBeDeletedWhileItsProcessLives) {
  TempFolder folder;
  OwnFile list;
  ASSERT_EQ(list.Claim(folder / "FILES1-7.LST"), 0);
  TextFileWriter out;
  ASSERT_EQ(out.Create(list.Path()), 0);
  ASSERT_EQ(out.Write_Line("C:\\FILES\\A.ZIP"), 0);
  ASSERT_EQ(out.Close(), 0);
  EXPECT_EQ(Remove_Leftovers(folder.Path(), "FILES", ".LST", 0), 0);
  EXPECT_NE(Delete_File(list.Path()), 0);
  EXPECT_EQ(Read_File(list.Path()), "C:\\FILES\\A.ZIP\r\n");
  const std::string path = list.Path();
  EXPECT_EQ(list.Remove(), 0);
  EXPECT_FALSE(File_Exists(path));
}

TEST(WindowsFilesTest, CreateUniquePassesOverTakenNamesInAnyCase) {
  TempFolder folder;
  Write_File(folder / "givrodat-1.tmp", "someone's");
  RecordFile file(4);
  ASSERT_EQ(file.Create_Unique(folder.Path(), "GIVRODAT-1", ".TMP"), 0);
  EXPECT_TRUE(file.Path().starts_with(folder / "GIVRODAT-1-")) << file.Path();
  EXPECT_EQ(Read_File(folder / "givrodat-1.tmp"), "someone's");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Two writers of one log, as two doors are: each line lands at the end, none over another.
TEST(WindowsFilesTest, AppendingWritersEachWriteAtTheEnd) {
  TempFolder folder;
  int first = -1, second = -1;
  ASSERT_EQ(Open_Shared_File(folder / "GIVRO.LOG", O_WRONLY | O_APPEND | O_CREAT, first), 0);
  ASSERT_EQ(Open_Shared_File(folder / "GIVRO.LOG", O_WRONLY | O_APPEND | O_CREAT, second), 0);
  ASSERT_EQ(_write(first, "one\r\n", 5), 5);
  ASSERT_EQ(_write(second, "two\r\n", 5), 5);
  ASSERT_EQ(_write(first, "three\r\n", 7), 7);
  _close(first);
  _close(second);
  EXPECT_EQ(Read_File(folder / "GIVRO.LOG"), "one\r\ntwo\r\nthree\r\n");
}

}  // namespace
}  // namespace platform
