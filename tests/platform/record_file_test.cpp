/*
 * Exercises RecordFile and the file functions around it on real files, expecting DOS error numbers
 * as results and 0 for success. Positions and sizes count whole records, four bytes each here.
 * Is_Named_By and deletion by FileId go by which file a name leads to, not by the name. The fault
 * seam makes a chosen call fail on demand, and the last tests run the fatal stop in a child
 * process, as it ends the program.
 */
#include "platform/record_file.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "platform/dos_error.h"
#include "platform/fatal_stop.h"
#include "platform/file_faults.h"
#include "platform/file_names.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::Read_File;
using test_support::TempFolder;
using test_support::Write_File;
using Record = std::array<std::uint8_t, 4>;

class RecordFileTest : public ::testing::Test {
 protected:
  // Faults and call counts are shared by all files in the process, so they are cleared on both
  // sides of each test.
  void SetUp() override { Clear_File_Faults(); }
  void TearDown() override { Clear_File_Faults(); }
  TempFolder Folder;
};

TEST_F(RecordFileTest, RecordsArePlacedAndReadByNumber) {
  RecordFile file(4);
  ASSERT_EQ(file.Create(Folder / "R.DAT"), 0);
  for (std::uint8_t n = 0; n < 3; ++n) ASSERT_EQ(file.Write(Record{n, n, n, n}), 0);
  ASSERT_EQ(file.Seek(1), 0);
  ASSERT_EQ(file.Write(Record{'a', 'b', 'c', 'd'}), 0);
  // Writing at record 1 moves on to record 2, and as it replaces a record the size stays at three.
  EXPECT_EQ(file.Position(), 2u);

  std::uint64_t records = 0;
  ASSERT_EQ(file.Size(records), 0);
  EXPECT_EQ(records, 3u);
  Record got{};
  ASSERT_EQ(file.Seek(2), 0);
  ASSERT_EQ(file.Read(got), 0);
  EXPECT_EQ(got, (Record{2, 2, 2, 2}));
  EXPECT_TRUE(file.At_End());
  ASSERT_EQ(file.Close(), 0);
  // The length is given because the text begins with zero bytes, which would otherwise end it at
  // once: 3 records of 4 bytes make 12.
  EXPECT_EQ(Read_File(Folder / "R.DAT"), std::string("\0\0\0\0abcd\2\2\2\2", 12));
}

TEST_F(RecordFileTest, FailuresCarryDosErrorNumbers) {
  Write_File(Folder / "SHORT.DAT", "123456");  // one record and a fragment
  RecordFile file(4);
  Record rec{};
  EXPECT_EQ(file.Read(rec), DosFileNotOpen);
  EXPECT_EQ(file.Write(rec), DosFileNotOpen);
  EXPECT_EQ(file.Seek(0), DosFileNotOpen);
  EXPECT_EQ(file.Close(), DosFileNotOpen);
  EXPECT_EQ(file.Open(Folder / "MISSING.DAT"), DosFileNotFound);
  EXPECT_EQ(file.Open(Folder / "NOFOLDER/X.DAT"), DosPathNotFound);
  EXPECT_EQ(file.Create(Folder / "NOFOLDER/X.DAT"), DosPathNotFound);
  EXPECT_EQ(file.Open(Folder.Path()), DosAccessDenied);

  ASSERT_EQ(file.Open(Folder / "SHORT.DAT"), 0);
  std::uint64_t records = 0;
  ASSERT_EQ(file.Size(records), 0);
  // Six bytes hold 6 / 4 = 1 whole record. Seeking to record 1 then lands on byte 4, where two
  // bytes are left, too few for a read.
  EXPECT_EQ(records, 1u);
  ASSERT_EQ(file.Seek(1), 0);
  EXPECT_EQ(file.Read(rec), DosShortRead);  // the fragment is not a record
  EXPECT_EQ(Delete_File(Folder / "MISSING.DAT"), DosFileNotFound);
  EXPECT_EQ(Rename_File(Folder / "MISSING.DAT", Folder / "B"), DosFileNotFound);
}

TEST_F(RecordFileTest, CreateEmptiesAnExistingFileAndRenameReplaces) {
  Write_File(Folder / "A", "old contents");
  Write_File(Folder / "B", "replaced");
  RecordFile file(4);
  ASSERT_EQ(file.Create(Folder / "A"), 0);
  // Starts at a wrong value, so the 0 checked below must have come from Size.
  std::uint64_t records = 9;
  ASSERT_EQ(file.Size(records), 0);
  EXPECT_EQ(records, 0u);
  ASSERT_EQ(file.Close(), 0);
  ASSERT_EQ(Rename_File(Folder / "A", Folder / "B"), 0);
  EXPECT_EQ(Read_File(Folder / "B"), "");
  EXPECT_FALSE(File_Exists(Folder / "A"));
}

TEST_F(RecordFileTest, IsNamedByTellsWhenTheNameNoLongerLeadsToTheOpenFile) {
  Write_File(Folder / "Q.DAT", "abcd");
  RecordFile file(4);
  EXPECT_FALSE(file.Is_Named_By(Folder / "Q.DAT"));  // nothing open
  ASSERT_EQ(file.Open(Folder / "Q.DAT"), 0);
  EXPECT_TRUE(file.Is_Named_By(Folder / "Q.DAT"));
  std::filesystem::create_hard_link(Folder / "Q.DAT", Folder / "LINK");
  EXPECT_TRUE(file.Is_Named_By(Folder / "LINK"));  // the same file under another name

  Write_File(Folder / "NEW", "efgh");
  // The name now leads to the file made as NEW, while the open one lives on through its handle and
  // LINK.
  ASSERT_EQ(Rename_File(Folder / "NEW", Folder / "Q.DAT"), 0);
  EXPECT_FALSE(file.Is_Named_By(Folder / "Q.DAT"));
  ASSERT_EQ(Delete_File(Folder / "Q.DAT"), 0);
  EXPECT_FALSE(file.Is_Named_By(Folder / "Q.DAT"));
}

// A file deleted after it was sent is the one offered: another file put at its name since
// stays, as a file not there.
TEST_F(RecordFileTest, DeleteByIdLeavesAnotherFileAtTheName) {
  Write_File(Folder / "A.ZIP", "offered");
  const FileId offered = Id_Of_Name(Folder / "A.ZIP");
  ASSERT_TRUE(offered.Known);
  EXPECT_FALSE(Id_Of_Name(Folder / "MISSING").Known);
  // Made while the offered file still exists, so the two cannot share an identity; the rename then
  // puts it at the old name.
  Write_File(Folder / "NEW", "someone else's");
  ASSERT_EQ(Rename_File(Folder / "NEW", Folder / "A.ZIP"), 0);
  EXPECT_EQ(Delete_File(Folder / "A.ZIP", offered), DosFileNotFound);
  EXPECT_EQ(Read_File(Folder / "A.ZIP"), "someone else's");
  // With an identity taken afresh from the name, the same call does delete.
  EXPECT_EQ(Delete_File(Folder / "A.ZIP", Id_Of_Name(Folder / "A.ZIP")), 0);
  EXPECT_FALSE(File_Exists(Folder / "A.ZIP"));
  std::filesystem::create_directory(Folder / "SUB");
  EXPECT_EQ(Delete_File(Folder / "SUB"), DosAccessDenied) << "a folder is never deleted";
  EXPECT_EQ(Delete_File(Folder / "SUB", Id_Of_Name(Folder / "SUB")), DosAccessDenied);
}

TEST_F(RecordFileTest, AFileWithoutWriteBitsMayNotBeWritten) {
  Write_File(Folder / "A.ZIP", "x");
  EXPECT_TRUE(May_Write_File(Folder / "A.ZIP"));
  namespace fs = std::filesystem;
  fs::permissions(Folder / "A.ZIP", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(May_Write_File(Folder / "A.ZIP"));
  EXPECT_FALSE(May_Write_File(Folder / "MISSING"));
}

TEST_F(RecordFileTest, SeamFailsOnlyTheChosenCallOnTheChosenPath) {
  RecordFile a(4), b(4);
  ASSERT_EQ(a.Create(Folder / "A.DAT"), 0);
  ASSERT_EQ(b.Create(Folder / "B.DAT"), 0);
  // Fails the second Write on B.DAT; writes to other paths do not count towards the two. The Flush
  // fault names no path, so it hits the first flush of any file, and its code 3 is what the caller
  // gets.
  Fail_File_Step(FileStep::Write, 2, 0, "B.DAT");
  Fail_File_Step(FileStep::Flush, 1, 3);

  EXPECT_EQ(a.Write(Record{}), 0);
  EXPECT_EQ(a.Write(Record{}), 0);
  EXPECT_EQ(b.Write(Record{}), 0);
  EXPECT_FALSE(File_Fault_Fired());
  EXPECT_EQ(b.Write(Record{}), DosShortWrite);
  EXPECT_EQ(b.Write(Record{}), 0);  // a fault fires once
  EXPECT_EQ(a.Flush(), DosPathNotFound);
  EXPECT_TRUE(File_Fault_Fired());
  // The total takes in both files and the failed call: two writes on a and three on b.
  EXPECT_EQ(File_Step_Calls(FileStep::Write), 5);
}

TEST(FatalStopTest, PrintsRuntimeErrorAndExitsWithItsNumber) {
  // The anchors require that nothing else is printed to the error output.
  EXPECT_EXIT(Fatal_IO_Stop(103), ::testing::ExitedWithCode(103), "^Runtime error 103\n$");
}

TEST(FatalStopTest, HookRunsFirstAndMayTakeOverTheReport) {
  // The statement runs in a child process, so the hook does not stay set for other tests. Fatal_If
  // returns on DosOk; the short write, 101, reaches the hook with its site, 1Ah printed as 001A.
  EXPECT_EXIT(
      {
        Set_Fatal_Stop_Hook([](int code, std::uint16_t site) {
          std::fprintf(stderr, "exit path %d at %04X\n", code, site);
          // False holds back the standard message, but the program still exits with the code.
          return false;
        });
        Fatal_If(DosOk);
        Fatal_If(DosShortWrite, 0x1A);
      },
      ::testing::ExitedWithCode(101), "^exit path 101 at 001A\n$");
}

}  // namespace
}  // namespace platform
