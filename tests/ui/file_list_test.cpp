#include "ui/file_list.h"

#include "platform/free_memory.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

namespace ui {
namespace {

using test_support::Local_Time;

std::vector<std::string> Names(const FileList& list, bool ascending = true) {
  std::vector<std::string> names;
  for (std::int32_t i = 1; i <= list.Count(); ++i) names.push_back(list.Entry_At(i, ascending).FullName);
  return names;
}

using Strings = std::vector<std::string>;

class FileListTest : public ::testing::Test {
 protected:
  void TearDown() override { platform::Set_Free_Memory_For_Test(std::nullopt); }

  void Make_File(const std::string& name, off_t size = 0, std::time_t when = 0) const {
    test_support::Make_Sized_File(folder_ / name, size, when);
  }
  void Make_Dir(const std::string& name) const { ASSERT_EQ(mkdir((folder_ / name).c_str(), 0755), 0); }

  // A reading as the picker makes it by default: folders, then files of Mask.
  void Read(std::string_view mask = "*.*", std::uint8_t attr = 0x31, bool folders = true) {
    Read_Passes(list_, folder_.Path(), mask, attr, folders, outOfMemory_, [this] { ++progress_; });
  }

  test_support::TempFolder folder_;
  FileList list_;
  bool outOfMemory_ = false;
  int progress_ = 0;
};

TEST(SplitSpec, FolderAndMask) {
  const std::string deep = "/" + std::string(140, 'a') + "/*.*";
  const std::string longStart = "/" + std::string(130, 's');
  const struct {
    std::string spec, startDir, dir, mask;
  } table[] = {
      {"*.ANS", "/home/bbs", "/home/bbs/", "*.ANS"},
      {"DSZ.*", "/", "/", "DSZ.*"},
      {"/tmp/", "/home", "/tmp/", "*.*"},
      {"/", "/home", "/", "*.*"},
      {"/bbs/files/DSZ.*", "/home", "/bbs/files/", "DSZ.*"},
      {"sub/*.txt", "/home", "sub/", "*.txt"},
      {"/bbs/a-long-file-name.tar.gz", "/home", "/bbs/", "a-long-file-name.tar.gz"},
      {"D:*.ZIP", "/home/", "/home/", "D:*.ZIP"},  // no drives: the colon is part of the name
      {"/x/D:*.ZIP", "/home", "/x/", "D:*.ZIP"},
      {deep, "/home", "/", std::string(127, 'a')},  // the typed path is cut to 128 first
      {"*.*", longStart, longStart.substr(0, 128) + "/", "*.*"},
  };
  for (const auto& row : table) {
    std::string dir = "unset", mask = "unset";
    Split_Spec(row.spec, row.startDir, dir, mask);
    EXPECT_EQ(dir, row.dir) << row.spec;
    EXPECT_EQ(mask, row.mask) << row.spec;
  }
}

TEST(PathOperations, SeparatorAndParent) {
  const struct {
    const char* d;
    const char* parent;
  } table[] = {
      {"/bbs/files/", "/bbs/"}, {"/bbs/files", "/bbs/"}, {"/bbs/", "/"}, {"/", "/"},
      {"sub/", ""},             {"", ""},
  };
  for (const auto& row : table) EXPECT_EQ(Parent_Dir(row.d), row.parent) << row.d;

  EXPECT_EQ(Sub_Dir("/bbs/", "files"), "/bbs/files/");
  EXPECT_EQ(With_Backslash("/bbs"), "/bbs/");
  EXPECT_EQ(With_Backslash("/bbs/"), "/bbs/");
  EXPECT_EQ(With_Backslash(""), "/");
  EXPECT_EQ(Strip_Backslash("/bbs/"), "/bbs");
  EXPECT_EQ(Strip_Backslash("/"), "");
  EXPECT_EQ(Strip_Backslash(std::string(200, 'x')), std::string(128, 'x'));
  EXPECT_EQ(With_Backslash(std::string(200, 'x')), std::string(128, 'x') + "/");
}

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

TEST_F(FileListTest, ReadsFoldersFirstThenMatchingFilesInNameOrder) {
  Make_Dir("beta");
  Make_Dir("alpha");
  Make_Dir(".cache");
  Make_File(".profile", 7);
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0644), 0);
  std::int64_t total = 0;
  for (int i = 19; i >= 1; --i) {
    const std::string name = "file" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt";
    Make_File(name, i * 100);
    total += i * 100;
  }
  Make_File("readme", 5);
  ASSERT_EQ(chmod((folder_ / "readme").c_str(), 0444), 0);
  total += 5;

  Read();
  Strings expected = {"..", "alpha", "beta"};
  for (int i = 1; i <= 19; ++i)
    expected.push_back("file" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".txt");
  expected.push_back("readme");
  EXPECT_EQ(Names(list_), expected);
  EXPECT_EQ(list_.Count(), 23);
  EXPECT_EQ(list_.DirCount(), 3);
  EXPECT_EQ(list_.TotalBytes(), total);
  EXPECT_EQ(progress_, 2);
  EXPECT_FALSE(outOfMemory_);
  EXPECT_EQ(list_.Entry_At(1, true).Seq, 1);
  EXPECT_EQ(list_.Entry_At(23, true).Seq, 23);
  EXPECT_EQ(list_.Entry_At(23, true).Attr, 0x21);
  EXPECT_EQ(list_.Entry_At(4, true).Size, 100);

  // A new reading starts from an empty list.
  Read("*.TXT", 0x31, false);
  EXPECT_EQ(list_.Count(), 19);
  EXPECT_EQ(list_.DirCount(), 0);
  Read("readme", 0x10);
  EXPECT_EQ(Names(list_), (Strings{"..", "alpha", "beta"}));
  Read("DSZ.*");
  EXPECT_EQ(Names(list_), (Strings{"..", "alpha", "beta"}));
  Read(".profile", 0x33);
  EXPECT_EQ(Names(list_), (Strings{"..", "alpha", "beta", ".profile"}));
}

TEST_F(FileListTest, MissingFolderReadsNothing) {
  Read_Passes(list_, folder_ / "missing/", "*.*", 0x31, true, outOfMemory_, {});
  EXPECT_EQ(list_.Count(), 0);
  EXPECT_FALSE(outOfMemory_);
}

// Name before extension, so "a.z" (name "a") comes before "a-b", though the whole names
// compare the other way.
TEST_F(FileListTest, SortByNameMixesFoldersAndFiles) {
  Make_Dir("docs");
  Make_Dir("Bin");
  for (const char* name : {"readme", "ARCHIVE.ZIP", "notes.txt", "notes.doc", "cfg", "a-b", "a.z"})
    Make_File(name);
  Read();
  ASSERT_EQ(Names(list_), (Strings{"..", "Bin", "docs", "ARCHIVE.ZIP", "a-b", "a.z", "cfg",
                                   "notes.doc", "notes.txt", "readme"}));
  list_.Sort(SortName);
  const Strings sorted = {"..",  "ARCHIVE.ZIP", "Bin",       "a.z",       "a-b",
                          "cfg", "docs",        "notes.doc", "notes.txt", "readme"};
  EXPECT_EQ(Names(list_), sorted);
  EXPECT_EQ(Names(list_, false), Strings(sorted.rbegin(), sorted.rend()));
  EXPECT_EQ(list_.DirCount(), 3);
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
    off_t size;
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
