// The picker's list over POSIX paths and kinds of entry.
#include "ui/file_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "tests/ui/file_list_fixture.h"

namespace ui {
namespace {

using namespace list_test;

// The spec is divided after its last '/'. Without one the start folder is used, closed with a '/',
// and an empty mask becomes "*.*". A relative folder part such as "sub/" is returned as typed, not
// joined to the start folder.
TEST(SplitSpec, FolderAndMask) {
  // The first 128 characters are the '/' and 127 letters, so the later '/' is lost and the letters
  // become the mask.
  const std::string deep = "/" + std::string(140, 'a') + "/*.*";
  // At 131 characters this is cut to 128 before the closing '/' is added, which makes a result of
  // 129.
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
    // Starting values that no row expects reveal an output left unwritten.
    std::string dir = "unset", mask = "unset";
    Split_Spec(row.spec, row.startDir, dir, mask);
    EXPECT_EQ(dir, row.dir) << row.spec;
    EXPECT_EQ(mask, row.mask) << row.spec;
  }
}

TEST(PathOperations, SeparatorAndParent) {
  // A closing '/' makes no difference to the parent. The root is its own parent, and a relative
  // folder of one part has an empty one.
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
  // The cut comes before the separator is added, so the result may be 129 characters long.
  EXPECT_EQ(With_Backslash(std::string(200, 'x')), std::string(128, 'x') + "/");
}

TEST_F(FileListTest, ReadsFoldersFirstThenMatchingFilesInNameOrder) {
  Make_Dir("beta");
  Make_Dir("alpha");
  Make_Dir(".cache");
  Make_File(".profile", 7);
  ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0644), 0);
  std::int64_t total = 0;
  // Files are made in descending order, so a listing in order of creation would fail. The leading
  // zero makes byte order agree with number order.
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
  // Three folders counting "..", 19 numbered files and "readme" make 23; the hidden entries and
  // the pipe are not listed.
  EXPECT_EQ(list_.Count(), 23);
  EXPECT_EQ(list_.DirCount(), 3);
  EXPECT_EQ(list_.TotalBytes(), total);
  EXPECT_EQ(progress_, 2);
  EXPECT_FALSE(outOfMemory_);
  EXPECT_EQ(list_.Entry_At(1, true).Seq, 1);
  EXPECT_EQ(list_.Entry_At(23, true).Seq, 23);
  EXPECT_EQ(list_.Entry_At(23, true).Attr, 0x21);
  // Entry 4 is the first after the three folders, "file01.txt".
  EXPECT_EQ(list_.Entry_At(4, true).Size, 100);

  // A new reading starts from an empty list.
  Read("*.TXT", 0x31, false);
  // The mask "*.TXT" finds the ".txt" names, so matching ignores case.
  EXPECT_EQ(list_.Count(), 19);
  EXPECT_EQ(list_.DirCount(), 0);
  // With 0x10 alone there is no file pass, so "readme" is missing although the mask names it.
  Read("readme", 0x10);
  EXPECT_EQ(Names(list_), (Strings{"..", "alpha", "beta"}));
  Read("DSZ.*");
  EXPECT_EQ(Names(list_), (Strings{"..", "alpha", "beta"}));
  // The 0x02 bit admits the hidden file, while the hidden folder ".cache" still stays out of the
  // folder pass.
  Read(".profile", 0x33);
  EXPECT_EQ(Names(list_), (Strings{"..", "alpha", "beta", ".profile"}));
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
  // Capitals still sort before small letters, so "Bin" precedes "a.z".
  const Strings sorted = {"..",  "ARCHIVE.ZIP", "Bin",       "a.z",       "a-b",
                          "cfg", "docs",        "notes.doc", "notes.txt", "readme"};
  EXPECT_EQ(Names(list_), sorted);
  // Descending order is the exact reverse, which puts ".." last instead of holding it at the top.
  EXPECT_EQ(Names(list_, false), Strings(sorted.rbegin(), sorted.rend()));
  EXPECT_EQ(list_.DirCount(), 3);
}

}  // namespace
}  // namespace ui
