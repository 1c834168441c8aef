/*
 * Checks directory searches against real files in a temporary folder: which entries a mask and an
 * attribute byte let through, what name, attribute, size and time each carries, and in what order
 * they come. The List helper drives Find_First and then Find_Next until a code other than DosOk,
 * so most tests compare a whole listing at once, while the error test steps through a search by
 * hand. The tables at the end call the time packing, the mask rule and the attribute rule
 * directly, without a disk.
 */
#include "platform/dir_search.h"

#include "platform/dos_error.h"
#include "tests/support/local_time.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace platform {
namespace {

using test_support::Local_Time;

// Any code other than DosOk ends the loop, so a failed search and one without matches both come
// back as an empty vector. Tests that need to tell them apart call Find_First themselves.
std::vector<DirEntry> List(const std::string& folder, std::string_view mask, std::uint8_t attr,
                           SearchKeep keep = SearchKeep::Admitted) {
  std::vector<DirEntry> all;
  DirSearch search;
  DirEntry entry;
  for (int rc = Find_First(folder, mask, attr, search, entry, keep); rc == DosOk;
       rc = Find_Next(search, entry))
    all.push_back(entry);
  return all;
}

std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.Name);
  return names;
}

// Compares names exactly, letter case included. The pointer leads into the vector passed in, so
// that vector must be a named one that outlives its use, not a temporary.
const DirEntry* Find(const std::vector<DirEntry>& entries, std::string_view name) {
  for (const auto& e : entries)
    if (e.Name == name) return &e;
  return nullptr;
}

class DirSearchTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // search looks at the size.
  void Make_File(const std::string& name, const std::string& text = "x") const {
    std::ofstream(Path(name)) << text;
  }
  // A failed ASSERT here leaves only this helper; the calling test goes on.
  void Make_Dir(const std::string& name) const { ASSERT_EQ(mkdir(Path(name).c_str(), 0755), 0); }

  test_support::TempFolder folder_;
  // The temporary folder's path ends in a slash, which is cut off here so that Path can add its
  // own. The member must stay below folder_, because members are initialised in the order of
  // declaration.
  std::string dir_ = folder_.Path().substr(0, folder_.Path().size() - 1);
};

TEST_F(DirSearchTest, AttributeByteFollowsTheKindOfEntry) {
  Make_Dir("sub");
  Make_Dir("locked");
  // Write permission is taken from a folder and, below, from a file. Only the file gains 01h: the
  // folder stays at 10h.
  chmod(Path("locked").c_str(), 0555);
  Make_Dir(".config");
  Make_File("plain.txt", "hello");
  Make_File("ro.txt");
  chmod(Path("ro.txt").c_str(), 0444);
  Make_File(".bashrc");
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink("plain.txt", Path("link").c_str()), 0);
  ASSERT_EQ(symlink("sub", Path("dirlink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", Path("broken").c_str()), 0);

  // 37h holds the bits 01h, 02h, 04h, 10h and 20h, so the attribute filter turns away none of the
  // kinds made above and an absent name is absent for another reason.
  const auto all = List(dir_, "*", 0x37);
  // The values add up from the kind and the name: a folder is 10h and a leading dot adds 02h, so
  // .config is 12h; a file is 20h, so .bashrc is 22h and the write-protected ro.txt 21h. The
  // parent entry starts with a dot too but stays at 10h.
  const struct {
    const char* name;
    std::uint8_t attr;
  } table[] = {
      {"..", 0x10},       {"sub", 0x10},   {"locked", 0x10}, {".config", 0x12},
      {"plain.txt", 0x20}, {"ro.txt", 0x21}, {".bashrc", 0x22}, {"pipe", 0x04},
      {"link", 0x20},     {"dirlink", 0x10},
  };
  for (const auto& row : table) {
    const DirEntry* e = Find(all, row.name);
    ASSERT_NE(e, nullptr) << row.name;
    EXPECT_EQ(e->Attr, row.attr) << row.name;
  }
  // A link whose target does not exist is left out of the listing instead of being reported as an
  // error.
  EXPECT_EQ(Find(all, "broken"), nullptr);
  EXPECT_EQ(Find(all, "."), nullptr);
  EXPECT_EQ(Find(all, "link")->Size, 5u);  // the target's size, not the link's
  EXPECT_EQ(Find(all, "dirlink")->Size, 0u);
  EXPECT_EQ(Find(all, "sub")->Size, 0u);
}

TEST_F(DirSearchTest, ParentComesFirstThenNamesInByteOrder) {
  for (const char* name : {"b.txt", "B.TXT", "a", "_x", "Zed"}) Make_File(name);
  Make_Dir("dir");
  // Plain byte values decide, with no folding of case: B is 42h, Z 5Ah, the underscore 5Fh and a
  // 61h. The parent entry is first although the folder also holds files.
  EXPECT_EQ(Names(List(dir_, "*.*", 0x37)),
            (std::vector<std::string>{"..", "B.TXT", "Zed", "_x", "a", "b.txt", "dir"}));

  struct stat parent {};
  ASSERT_EQ(stat((dir_ + "/..").c_str(), &parent), 0);
  const DirEntry up = List(dir_, "*.*", 0x10).front();
  EXPECT_EQ(up.Name, "..");
  EXPECT_EQ(up.Attr, 0x10);
  EXPECT_EQ(up.Size, 0u);
  EXPECT_EQ(up.Time, Pack_Dos_Time(parent.st_mtime));
}

TEST_F(DirSearchTest, RootHasNoParentEntry) {
  const auto all = List("/", "*", 0x37);
  // Without this check an error, which List also turns into an empty vector, would let the two
  // lookups below pass.
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(Find(all, ".."), nullptr);
  EXPECT_EQ(Find(all, "."), nullptr);
}

// The folder pass also brings plain files; the picker keeps only entries of exactly 10h.
TEST_F(DirSearchTest, PickerPassesAdmitByTheDosRule) {
  Make_Dir("sub");
  Make_File("welcome.ans");
  Make_File("logo.ANS");
  Make_File("notes.txt");
  Make_File(".hidden.ans");
  // The hidden file has attribute 22h, and its 02h is not in the search byte, so it is missing
  // from both passes. The folder pass lets sub and the parent in by 10h; the file pass with 21h
  // does not.
  EXPECT_EQ(Names(List(dir_, "*.*", 0x10)),
            (std::vector<std::string>{"..", "logo.ANS", "notes.txt", "sub", "welcome.ans"}));
  EXPECT_EQ(Names(List(dir_, "*.ANS", 0x21)),
            (std::vector<std::string>{"logo.ANS", "welcome.ans"}));
}

// Only entries of exactly 10h, whatever the listing says of their kind: links are followed.
TEST_F(DirSearchTest, PlainFoldersOnly) {
  Make_Dir("sub");
  Make_Dir(".config");
  Make_File("notes.txt");
  ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink("sub", Path("dirlink").c_str()), 0);
  ASSERT_EQ(symlink("notes.txt", Path("filelink").c_str()), 0);
  // The entries left out are .config with 12h, the pipe with 04h and both plain files with 20h.
  // The link to sub counts as 10h because its target is a folder.
  EXPECT_EQ(Names(List(dir_, "*.*", 0x10, SearchKeep::PlainFolders)),
            (std::vector<std::string>{"..", "dirlink", "sub"}));
  // The wide search byte admits files as well, yet SearchKeep still restricts the result to
  // folders, and the mask applies to the parent entry like any other.
  EXPECT_EQ(Names(List(dir_, "s*", 0x37, SearchKeep::PlainFolders)), std::vector<std::string>{"sub"});
}

TEST_F(DirSearchTest, FolderForms) {
  Make_File("one");
  EXPECT_EQ(Names(List(dir_ + "/", "*", 0x21)), std::vector<std::string>{"one"});

  // An empty folder is the current one.
  const auto here = std::filesystem::current_path();
  ASSERT_EQ(chdir(dir_.c_str()), 0);
  // The names are collected first and compared only after the old current folder is back, so the
  // process does not stay in a folder that is about to be removed.
  const auto names = Names(List("", "*", 0x21));
  std::filesystem::current_path(here);
  EXPECT_EQ(names, std::vector<std::string>{"one"});
}

TEST_F(DirSearchTest, ErrorNumbers) {
  Make_File("file");
  DirSearch search;
  DirEntry entry;
  EXPECT_EQ(Find_First(Path("missing"), "*", 0x37, search, entry), DosPathNotFound);
  // A file given where a folder is expected counts as a path that was not found, the same as a
  // missing one. An existing folder without a match gives DosNoMoreFiles instead.
  EXPECT_EQ(Find_First(Path("file"), "*", 0x37, search, entry), DosPathNotFound);
  EXPECT_EQ(Find_First(dir_, "*.ZIP", 0x37, search, entry), DosNoMoreFiles);

  ASSERT_EQ(Find_First(dir_, "FILE", 0x21, search, entry), DosOk);
  EXPECT_EQ(entry.Name, "file");
  EXPECT_EQ(Find_Next(search, entry), DosNoMoreFiles);
  // Asking again after the end is allowed and repeats the same answer.
  EXPECT_EQ(Find_Next(search, entry), DosNoMoreFiles);

  // A new search forgets the old one.
  ASSERT_EQ(Find_First(dir_, "*", 0x10, search, entry), DosOk);
  EXPECT_EQ(entry.Name, "..");
  ASSERT_EQ(Find_Next(search, entry), DosOk);
  EXPECT_EQ(entry.Name, "file");
  EXPECT_EQ(Find_Next(search, entry), DosNoMoreFiles);
}

TEST_F(DirSearchTest, TimeIsTheModificationTimePacked) {
  Make_File("old.txt");
  const std::time_t when = Local_Time(1994, 3, 5, 14, 7, 0);
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, Path("old.txt").c_str(), times, 0), 0);
  const auto all = List(dir_, "old.txt", 0x21);
  ASSERT_EQ(all.size(), 1u);
  // The upper half is the date: (1994 - 1980) << 9 is 1C00h, month 3 << 5 is 60h, day 5, together
  // 1C65h. The lower half is the time: 14 << 11 is 7000h, 7 << 5 is E0h, together 70E0h.
  EXPECT_EQ(all[0].Time, 0x1C6570E0u);
}

TEST_F(DirSearchTest, SizeIsSixtyFourBit) {
  // This is 5368709123 bytes. Cut to 32 bits it would read 1073741827, so a narrow size field
  // anywhere on the way shows up. The file is extended with truncate, so no such amount of data is
  // written.
  const std::uint64_t size = (5ull << 30) + 3;
  Make_File("big.iso", "");
  if (truncate(Path("big.iso").c_str(), static_cast<off_t>(size)) != 0)
    GTEST_SKIP() << "this filesystem cannot hold a file over 4 GiB";
  const auto all = List(dir_, "*.ISO", 0x21);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].Size, size);
}

TEST(PackDosTime, PacksLocalTimeAndClampsTheYears) {
  // Seconds are stored halved: 9 becomes 4, hence E4h at the end. Times before 1980 become its
  // first moment, and times after 2107 become 23:59:58 on its last day, because seven bits of year
  // reach no further than 1980 + 127.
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

// Name and mask are each split at the last dot that is not the leading one, and the two parts are
// compared separately. So dsz.tar.gz is "dsz.tar" and "gz", which fails DSZ.* but passes *.GZ. A
// question mark takes one character, or none once the part has ended: A? accepts "A", but in ?B it
// uses up the only "B" and the mask's B finds nothing.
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

// An entry is refused when it has 02h, 04h or 10h set and the search byte lacks that bit; 01h and
// 20h never refuse. Entry 12h fails search 10h because of its 02h, while 21h passes it.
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
  // All three deciding bits of 16h are in 37h, so even a hidden system folder is admitted.
  EXPECT_TRUE(Attr_Admits(0x37, 0x16));
}

}  // namespace
}  // namespace platform
