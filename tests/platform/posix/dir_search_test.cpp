/*
 * Builds small folders of real entries and compares what List gives with DOS search results:
 * attribute bytes, sizes, order, and which entries a search mask admits. Kinds the host has and
 * DOS lacks, such as links, pipes and dot names, must each come out as some DOS attribute or not
 * at all. The fixture supplies the folder dir_ and the helpers that fill it and look names up.
 */
#include "platform/dir_search.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/platform/dir_search_fixture.h"

namespace platform {
namespace {

TEST_F(DirSearchTest, AttributeByteFollowsTheKindOfEntry) {
  Make_Dir("sub");
  Make_Dir("locked");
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

  const auto all = List(dir_, "*", 0x37);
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
    // Stops the test on a missing name, which also lets the size checks after the loop use Find's
    // result without a null check.
    ASSERT_NE(e, nullptr) << row.name;
    EXPECT_EQ(e->Attr, row.attr) << row.name;
  }
  // A link is described by its target, so one that leads nowhere has nothing to describe and is
  // left out.
  EXPECT_EQ(Find(all, "broken"), nullptr);
  EXPECT_EQ(Find(all, "."), nullptr);
  EXPECT_EQ(Find(all, "link")->Size, 5u);  // the target's size, not the link's
  EXPECT_EQ(Find(all, "dirlink")->Size, 0u);
  EXPECT_EQ(Find(all, "sub")->Size, 0u);
}

TEST_F(DirSearchTest, ParentComesFirstThenNamesInByteOrder) {
  for (const char* name : {"b.txt", "B.TXT", "a", "_x", "Zed"}) Make_File(name);
  Make_Dir("dir");
  // Capitals sort before the underscore and that before small letters: B is 42h, Z 5Ah, _ 5Fh, a
  // 61h. The pattern *.* also takes names without a dot.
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
  EXPECT_EQ(Names(List(dir_, "*.*", 0x10)),
            (std::vector<std::string>{"..", "logo.ANS", "notes.txt", "sub", "welcome.ans"}));
  // The mask 21h lacks 10h and 02h, so folders and .hidden.ans stay out; the pattern ignores
  // letter case.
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
  EXPECT_EQ(Names(List(dir_, "*.*", 0x10, SearchKeep::PlainFolders)),
            (std::vector<std::string>{"..", "dirlink", "sub"}));
  // The wide mask alone would admit files, pipes and hidden folders too; here PlainFolders does
  // the narrowing.
  EXPECT_EQ(Names(List(dir_, "s*", 0x37, SearchKeep::PlainFolders)), std::vector<std::string>{"sub"});
}

}  // namespace
}  // namespace platform
