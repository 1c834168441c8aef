/*
 * Checks the DOS-style directory search on a real folder, and the rules for masks, attributes and
 * packed times by table. A search starts with Find_First and goes on with Find_Next on the same
 * DirSearch until an error number comes back. List wraps this loop where only the entries matter,
 * while the error-number test calls the two directly.
 */
#include "platform/dir_search.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "tests/platform/dir_search_fixture.h"
#include "tests/support/test_files.h"

namespace platform {
namespace {

using test_support::Local_Time;

TEST_F(DirSearchTest, FolderForms) {
  Make_File("one");
  EXPECT_EQ(Names(List(dir_ + "/", "*", 0x21)), std::vector<std::string>{"one"});

  // An empty folder is the current one.
  const auto here = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is put back before the check and before
  // the fixture deletes its folder.
  std::filesystem::current_path(dir_);
  const auto names = Names(List("", "*", 0x21));
  std::filesystem::current_path(here);
  EXPECT_EQ(names, std::vector<std::string>{"one"});
}

TEST_F(DirSearchTest, ErrorNumbers) {
  Make_File("file");
  DirSearch search;
  DirEntry entry;
  EXPECT_EQ(Find_First(Path("missing"), "*", 0x37, search, entry), DosPathNotFound);
  EXPECT_EQ(Find_First(Path("file"), "*", 0x37, search, entry), DosPathNotFound);
  EXPECT_EQ(Find_First(dir_, "*.ZIP", 0x37, search, entry), DosNoMoreFiles);

  ASSERT_EQ(Find_First(dir_, "FILE", 0x21, search, entry), DosOk);
  EXPECT_EQ(entry.Name, "file");
  EXPECT_EQ(Find_Next(search, entry), DosNoMoreFiles);
  EXPECT_EQ(Find_Next(search, entry), DosNoMoreFiles);

  // A new search forgets the old one.
  ASSERT_EQ(Find_First(dir_, "*", 0x10, search, entry), DosOk);
  // Search attribute 10h lets folders in, so the parent entry comes first; the folder itself gets
  // no entry, and the plain file is admitted too.
  EXPECT_EQ(entry.Name, "..");
  ASSERT_EQ(Find_Next(search, entry), DosOk);
  EXPECT_EQ(entry.Name, "file");
  EXPECT_EQ(Find_Next(search, entry), DosNoMoreFiles);
}

TEST_F(DirSearchTest, TimeIsTheModificationTimePacked) {
  Make_File("old.txt");
  test_support::Set_File_Time(Path("old.txt"), Local_Time(1994, 3, 5, 14, 7, 0));
  const auto all = List(dir_, "old.txt", 0x21);
  ASSERT_EQ(all.size(), 1u);
  // Date in the high word: year 14 after 1980, month 3, day 5 give 1C65. Time in the low word: 14
  // h, 7 min, 0 s give 70E0.
  EXPECT_EQ(all[0].Time, 0x1C6570E0u);
}

TEST_F(DirSearchTest, SizeIsSixtyFourBit) {
  // 5 GiB + 3 bytes: cut to 32 bits it would read as 1 GiB + 3.
  const std::uint64_t size = (5ull << 30) + 3;
  Make_File("big.iso", "");
  std::error_code error;
  std::filesystem::resize_file(Path("big.iso"), size, error);
  if (error) GTEST_SKIP() << "this filesystem cannot hold a file over 4 GiB";
  const auto all = List(dir_, "*.ISO", 0x21);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Size, size);
}

// Seconds are stored halved, so 9 becomes 4 and E0 turns into E4. Times before 1980 give its first
// moment, 00210000; those after 2107 give its last, FF9FBF7D, even at the ends of time_t.
TEST(PackDosTime, PacksLocalTimeAndClampsTheYears) {
  const struct {
    std::time_t when;
    std::uint32_t packed;
  } table[] = {
      {Local_Time(1994, 3, 5, 14, 7, 0), 0x1C6570E0},
      {Local_Time(1994, 3, 5, 14, 7, 9), 0x1C6570E4},  // two-second steps
      {Local_Time(1980, 1, 1, 0, 0, 0), 0x00210000},
      {Local_Time(1979, 12, 31, 23, 59, 59), 0x00210000},
      {Local_Time(2107, 12, 31, 23, 59, 59), 0xFF9FBF7D},
      {Local_Time(2108, 1, 1, 0, 0, 0), 0xFF9FBF7D},
      {std::numeric_limits<std::time_t>::min(), 0x00210000},
      {std::numeric_limits<std::time_t>::max(), 0xFF9FBF7D},
  };
  for (const auto& row : table)
    EXPECT_EQ(Pack_Dos_Time(row.when), row.packed) << "time_t " << row.when;
}

// Name and mask are split at their last dot, a leading one aside, and the parts compared
// separately, which is why DSZ.* fails on dsz.tar.gz, whose first part is dsz.tar. A '?' may match
// nothing, but only at the end of a part: A? fits A, ?B does not fit B.
TEST(MaskMatches, DosWildcardRules) {
  const struct {
    const char* mask;
    const char* name;
    bool matches;
  } table[] = {
      {"DSZ.*", "dsz", true},
      {"DSZ.*", "DSZ.COM", true},
      {"DSZ.*", "dsz.sh", true},
      {"DSZ.*", "dsz.tar.gz", false},
      {"dsz.tar.*", "DSZ.TAR.GZ", true},
      {"*.GZ", "dsz.tar.gz", true},
      {"*.ANS", "welcome.ans", true},
      {"*.ANS", "welcome.asc", false},
      {"*.ANS", "welcome", false},
      {"*.ANS", ".ans", false},  // a leading dot does not start an extension
      {"*", "dsz.tar.gz", true},
      {"*", "..", true},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*.*", ".bashrc", true},
      {"*.*", "..", true},
      {"A?", "A", true},
      {"A?", "ab", true},
      {"A?", "abc", false},
      {"?B", "B", false},
      {"?B", "xb", true},
      {"A?B", "A", false},
      {"FILE?.TXT", "file.txt", true},
      {"FILE?.TXT", "file1.txt", true},
      {"FILE?.TXT", "file12.txt", false},
      {"*.A?", "x.a", true},
      {"*X.TXT", "abc.txt", true},  // what follows '*' in a part is ignored
      {"DSZ", "dsz", true},
      {"DSZ", "dsz.com", false},
      {"DSZ.", "dsz", true},
      {"DSZ.", "dsz.com", false},
      {".bashrc", ".bashrc", true},  // the mask splits like the name: no extension
      {".BASHRC", ".bashrc", true},
      {".bashrc", "x.bashrc", false},
      {".*", ".bashrc", true},
      {".*", "bashrc", false},
      {".config.*", ".config.old", true},
      {"..", "..", true},
      {"\xC3\xA9.txt", "\xC3\x89.txt", false},  // only ASCII letters fold
      {"", "a", false},
  };
  for (const auto& row : table)
    EXPECT_EQ(Mask_Matches(row.mask, row.name), row.matches) << row.mask << " vs " << row.name;
}

// Folder (10h), hidden (02h) and system (04h) bits need the same bit in the search; read-only and
// archive do not keep an entry out. So 12h fails a 10h search for its hidden bit, while 37h admits
// 16h.
TEST(AttrAdmits, ThePickerPasses) {
  const struct {
    std::uint8_t entry;
    bool folders;  // search 10h
    bool files;    // search 21h
  } table[] = {
      {0x10, true, false}, {0x12, false, false}, {0x20, true, true}, {0x21, true, true},
      {0x01, true, true},  {0x00, true, true},   {0x22, false, false}, {0x04, false, false},
  };
  for (const auto& row : table) {
    EXPECT_EQ(Attr_Admits(0x10, row.entry), row.folders) << std::hex << int(row.entry);
    EXPECT_EQ(Attr_Admits(0x21, row.entry), row.files) << std::hex << int(row.entry);
  }
  EXPECT_TRUE(Attr_Admits(0x37, 0x16));
}

}  // namespace
}  // namespace platform
