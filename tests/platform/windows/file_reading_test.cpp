/*
 * Checks that regular files are read byte for byte and that folders, devices and missing names are
 * turned down. Both tests compare the kind reported for a path with what opening it gives.
 */
#include "platform/file_reading.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/temp_folder.h"

namespace platform {
namespace {

TEST(FileReadingTest, ReadsARegularFileWholeInBinary) {
  test_support::TempFolder folder;
  // The length is given because a plain C string would end at the zero byte, after 12 of the 16.
  // Text mode would also alter \r\n and stop at 0x1A.
  const std::string bytes("line\r\nnext\x1a\n\0end", 16);
  test_support::Write_File(folder / "a.ans", bytes);
  EXPECT_EQ(Kind_Of_Path(folder / "a.ans"), PathKind::Regular);
  EXPECT_EQ(Kind_Of_Path(folder / "A.ANS"), PathKind::Regular);  // any letter case

  RegularFileReader file;
  ASSERT_EQ(file.Open(folder / "a.ans"), 0);
  EXPECT_EQ(file.Size(), bytes.size());
  std::string read;
  char piece[5];
  int error = 0;
  // Five-byte pieces make the 16 bytes take several reads. An early error ends the loop too, and
  // then shows as a difference below.
  for (long n; (n = file.Read(piece, sizeof piece, error)) > 0;) read.append(piece, static_cast<std::size_t>(n));
  EXPECT_EQ(read, bytes);
}

TEST(FileReadingTest, FoldersDevicesAndMissingNamesAreNotRead) {
  test_support::TempFolder folder;
  struct Case {
    std::string Path;
    PathKind Kind;
    int Open;
  };
  for (const Case& c : {Case{folder.Path(), PathKind::Folder, EISDIR},
                        Case{folder / "missing.ans", PathKind::Unknown, ENOENT},
                        Case{folder / "no\\such\\folder.ans", PathKind::Unknown, ENOENT},
                        // Reserved names open devices in every folder.
                        Case{folder / "NUL", PathKind::Other, NotRegularFile},
                        Case{folder / "nul.txt", PathKind::Other, NotRegularFile}}) {
    SCOPED_TRACE(c.Path);
    int error = 0;
    EXPECT_EQ(Kind_Of_Path(c.Path, &error), c.Kind);
    if (c.Kind == PathKind::Unknown) {
      EXPECT_EQ(error, c.Open);
    }
    RegularFileReader file;
    EXPECT_EQ(file.Open(c.Path), c.Open);
  }
}

}  // namespace
}  // namespace platform
