/*
 * Checks how the text of a file list becomes the names to send, first from strings in memory and
 * then from files in a temporary folder. Parsing splits at LF, drops one CR before it and skips
 * empty lines, while spaces, quotes and leading dashes stay as they are. A list with no names is
 * still Ok; a refused one has Ok false and the reason in Error.
 */
#include "tools/dsz/file_list.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace dsz {
namespace {

using test_support::TempFolder;
using test_support::Write_File;
using Names = std::vector<std::string>;

TEST(DszFileListTest, EachNonEmptyLineIsOneNameAsWritten) {
  const struct {
    std::string Text;
    Names Files;
  } cases[] = {
      {"", {}},
      {"\r\n\n\r\n", {}},
      {"/a/one.zip\r\n/a/two.zip\r\n", {"/a/one.zip", "/a/two.zip"}},
      {"lf only\nlast without end", {"lf only", "last without end"}},
      {"/a/two words.txt\r\n\r\n -lead.txt\r\n--help\r\n", {"/a/two words.txt", " -lead.txt", "--help"}},
      {"it's \"quoted\";rm -rf *\r\n$(id) `id` | >out\r\n", {"it's \"quoted\";rm -rf *", "$(id) `id` | >out"}},
      // Only the CR that ends a line goes; one inside a name stays.
      {"a\rb\r\r\n", {"a\rb\r"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Text));
    const FileList list = Parse_File_List(c.Text);
    EXPECT_TRUE(list.Ok);
    EXPECT_EQ(list.Files, c.Files);
  }
}

TEST(DszFileListTest, NulInALineRefusesTheList) {
  // The length is given because the text would otherwise end at the NUL, after /a/cut. It counts 7
  // bytes for the first line and 6 + 1 + 4 + 2 for the second, 20 in all.
  const FileList list = Parse_File_List(std::string("/a/ok\r\n/a/cut\0here\r\n", 20));
  EXPECT_FALSE(list.Ok);
  EXPECT_EQ(list.Error, "line 2 holds a NUL byte");
}

TEST(DszFileListTest, ReadsAListAndNamesTheFileWhenItCannot) {
  TempFolder folder;
  Write_File(folder / "FILES.LST", "/srv/one.zip\r\n/srv/two.zip\r\n");
  const FileList list = Read_File_List(folder / "FILES.LST");
  ASSERT_TRUE(list.Ok) << list.Error;
  EXPECT_EQ(list.Files, (Names{"/srv/one.zip", "/srv/two.zip"}));

  const FileList missing = Read_File_List(folder / "NONE.LST");
  EXPECT_FALSE(missing.Ok);
  EXPECT_EQ(missing.Error, "cannot open the file list " + (folder / "NONE.LST") + ": No such file or directory");

  const FileList directory = Read_File_List(folder.Path());
  EXPECT_FALSE(directory.Ok);
  EXPECT_EQ(directory.Error, "cannot open the file list " + folder.Path() + ": Is a directory");
}

}  // namespace
}  // namespace dsz
