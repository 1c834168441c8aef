#include "ui/file_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/ui/file_list_fixture.h"

namespace ui {
namespace {

using namespace list_test;

TEST(FileEntry, NameAndExtension) {
  const struct {
    const char* full;
    const char* name;
    const char* ext;
  } table[] = {
      {"README.TXT", "README", "TXT"},  {"dsz", "dsz", ""},
      {"dsz.tar.gz", "dsz.tar", "gz"},  {".bashrc", ".bashrc", ""},
      {".config.old", ".config", "old"}, {"..", "..", ""},
      {"a-very-long-name.extension", "a-very-long-name", "extension"},
      {"trailing.", "trailing", ""},
  };
  for (const auto& row : table) {
    FileList list;
    list.Append(FileEntry{row.full});
    EXPECT_EQ(list.Entry_At(1, true).Name(), row.name) << row.full;
    EXPECT_EQ(list.Entry_At(1, true).Ext(), row.ext) << row.full;
  }
  // A DotAt that points past the name or at no dot gives no extension.
  EXPECT_EQ((FileEntry{"a.b", 9}.Name()), "a.b");
  EXPECT_EQ((FileEntry{"a.b", 1}.Ext()), "");
}

TEST_F(FileListTest, MissingFolderReadsNothing) {
  Read_Passes(list_, folder_ / "missing/", "*.*", 0x31, true, outOfMemory_, {});
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_FALSE(outOfMemory_);
}

TEST(FileListSort, ByExtensionEmptyFirst) {
  FileList list;
  for (const char* name : {"A.TXT", "B", "C.DOC"}) list.Append(FileEntry{name});
  list.Sort(SortExt);
  EXPECT_EQ(Names(list), (Strings{"B", "C.DOC", "A.TXT"}));
}

// Names and extensions that agree in their first seven bytes or more, one a prefix of
// another, with a byte above 127 and capitals, where a sort over short keys could go wrong.
TEST(FileListSort, LongTextsCompareByteByByteAPrefixFirst) {
  FileList list;
  for (const char* name : {"abcdefgz", "abcdefgh.a", "abcdefg\xE9", "abcdefghi", "abcdefg", "ABCDEFGH", "abcdefgh",
                           "abc"})
    list.Append(FileEntry{name});
  list.Sort(SortName);
  EXPECT_EQ(Names(list), (Strings{"ABCDEFGH", "abc", "abcdefg", "abcdefgh", "abcdefgh.a", "abcdefghi", "abcdefgz",
                                  "abcdefg\xE9"}));

  FileList byExt;
  for (const char* name : {"a.longextension1", "d.longextension", "c.longextensio", "b.longextension"})
    byExt.Append(FileEntry{name});
  byExt.Sort(SortExt);
  EXPECT_EQ(Names(byExt), (Strings{"c.longextensio", "b.longextension", "d.longextension", "a.longextension1"}));
}

// Sizes 3 1 3 2 1 in reading order a..e. Gap 2: c/e swap, then a/e, then a clean pass; gap 1:
// a/d swap, then a clean pass. So the two files of size 1 come out as e before b.
TEST_F(FileListTest, SortBySizeKeepsTheExchangeOrderAndDosOrderRestoresTheReading) {
  const struct {
    const char* name;
    std::uint64_t size;
  } files[] = {{"a", 3}, {"b", 1}, {"c", 3}, {"d", 2}, {"e", 1}};
  for (const auto& f : files) Make_File(f.name, f.size);
  Read("*", 0x31, false);
  ASSERT_EQ(Names(list_), (Strings{"a", "b", "c", "d", "e"}));

  list_.Sort(SortSize);
  EXPECT_EQ(Names(list_), (Strings{"e", "b", "d", "a", "c"}));
  EXPECT_EQ(Names(list_, false), (Strings{"c", "a", "d", "b", "e"}));
  list_.Sort(SortDos);
  EXPECT_EQ(Names(list_), (Strings{"a", "b", "c", "d", "e"}));
}

// The packed time compares as a signed number, so dates from 2044 on (top bit set) sort
// before 1980.
TEST_F(FileListTest, SortByTime) {
  Make_File("new", 0, Local_Time(2010, 6, 1));
  Make_File("old", 0, Local_Time(1994, 3, 5));
  Make_File("oldest", 0, Local_Time(1985, 1, 1));
  Make_File("future", 0, Local_Time(2050, 1, 1));
  Read("*", 0x31, false);
  list_.Sort(SortTime);
  EXPECT_EQ(Names(list_), (Strings{"future", "oldest", "old", "new"}));
}

TEST_F(FileListTest, OutOfMemory) {
  Make_Dir("sub");
  for (const char* name : {"a", "b", "c"}) Make_File(name);

  platform::Set_Free_Memory_For_Test(PassMemoryNeed - 1);
  Read();
  EXPECT_TRUE(outOfMemory_);
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_EQ(progress_, 0);

  // Memory runs short once the files pass has begun: the folders and the first file stay.
  platform::Set_Free_Memory_For_Test(PassMemoryNeed);
  outOfMemory_ = false;
  progress_ = 0;
  Read_Passes(list_, folder_.Path(), "*.*", 0x31, true, outOfMemory_, [this] {
    if (++progress_ == 2) platform::Set_Free_Memory_For_Test(EntryMemoryNeed - 1);
  });
  EXPECT_TRUE(outOfMemory_);
  EXPECT_EQ(Names(list_), (Strings{"..", "sub", "a"}));

  // A flag left set stops each pass after its first entry.
  platform::Set_Free_Memory_For_Test(std::nullopt);
  Read();
  EXPECT_EQ(Names(list_), (Strings{"..", "a"}));
}

}  // namespace
}  // namespace ui
