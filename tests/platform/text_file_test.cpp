/*
 * Writes and reads small text files in a temporary folder, checking the exact bytes on disk, the
 * lines read back and the error codes, then makes single file steps fail on purpose.
 */
#include "platform/text_file.h"

#include <gtest/gtest.h>

#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::Read_File;
using test_support::TempFolder;
using test_support::Write_File;

TEST(TextFileTest, LinesAreWrittenWithCrLfAndCreateEmpties) {
  TempFolder folder;
  // Longer than nothing on purpose: if Create kept old contents, they would show in the second,
  // empty file or behind the new lines.
  Write_File(folder / "FILES.LST", "stale contents\r\n");
  TextFileWriter out;
  ASSERT_EQ(out.Create(folder / "FILES.LST"), 0);
  ASSERT_EQ(out.Write_Line("/files/A.ZIP"), 0);
  ASSERT_EQ(out.Write_Line("/files/with space.txt"), 0);
  ASSERT_EQ(out.Close(), 0);
  EXPECT_EQ(Read_File(folder / "FILES.LST"), "/files/A.ZIP\r\n/files/with space.txt\r\n");

  ASSERT_EQ(out.Create(folder / "FILES.LST"), 0);
  ASSERT_EQ(out.Close(), 0);
  EXPECT_EQ(Read_File(folder / "FILES.LST"), "");
}

TEST(TextFileTest, ReadingAcceptsEitherLineEnd) {
  TempFolder folder;
  Write_File(folder / "DOOR.SYS", "COM0:\r\n38400\nlast without end");
  std::vector<std::string> lines;
  ASSERT_EQ(Read_Text_Lines(folder / "DOOR.SYS", lines), 0);
  // The text after the last line end counts as a line, and neither CR nor LF stays in the strings.
  EXPECT_EQ(lines, (std::vector<std::string>{"COM0:", "38400", "last without end"}));
  EXPECT_EQ(Read_Text_Lines(folder / "MISSING", lines), DosFileNotFound);
}

TEST(TextFileTest, SeamReachesCreateWriteAndClose) {
  TempFolder folder;
  TextFileWriter out;
  for (const FileStep step : {FileStep::Create, FileStep::Write, FileStep::Close}) {
    SCOPED_TRACE(File_Step_Name(step));
    Clear_File_Faults();
    Fail_File_Step(step);
    // The chain stops at the first error, so the result is that of the failing step.
    int result = out.Create(folder / "L");
    if (result == 0) result = out.Write_Line("x");
    if (result == 0) result = out.Close();
    EXPECT_NE(result, 0);
    EXPECT_TRUE(File_Fault_Fired());
    // The fault has been used up by now, so closing what is still open must succeed.
    if (out.Is_Open()) {
      EXPECT_EQ(out.Close(), 0);
    }
  }
  Clear_File_Faults();
}

}  // namespace
}  // namespace platform
