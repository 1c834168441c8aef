/*
 * Lists real folders and checks the attribute bytes, the order and the names that come back. Each
 * test fills the fixture's folder first, sometimes sets Windows attributes on what it made, then
 * lists it with a pattern and an attribute mask. The last test also covers folder spellings, the
 * separately built parent entry and the root of a drive.
 */
#include "platform/dir_search.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/file_names.h"
#include "platform/windows/win32_files.h"
#include "tests/platform/dir_search_fixture.h"

namespace platform {
namespace {

void Add_Attributes(const std::string& path, DWORD attributes) {
  const std::wstring wide = Wide_Path(path);
  // The new bit is ORed into the present attributes, because SetFileAttributesW replaces the whole
  // set.
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), GetFileAttributesW(wide.c_str()) | attributes)) << path;
}

TEST_F(DirSearchTest, AttributeByteFollowsTheWindowsAttributes) {
  Make_Dir("sub");
  Make_Dir("locked");
  Add_Attributes(Path("locked"), FILE_ATTRIBUTE_READONLY);  // a folder stays enterable
  Make_Dir("secret");
  Add_Attributes(Path("secret"), FILE_ATTRIBUTE_HIDDEN);
  Make_File("plain.txt", "hello");
  Make_File("ro.txt");
  Add_Attributes(Path("ro.txt"), FILE_ATTRIBUTE_READONLY);
  Make_File("hidden.txt");
  Add_Attributes(Path("hidden.txt"), FILE_ATTRIBUTE_HIDDEN);
  Make_File("system.sys");
  Add_Attributes(Path("system.sys"), FILE_ATTRIBUTE_SYSTEM);

  // The mask 0x37 joins the bits 0x01, 0x02, 0x04, 0x10 and 0x20, so each kind of entry in the
  // table below can appear.
  const auto all = List(dir_, "*", 0x37);
  const struct {
    const char* name;
    std::uint8_t attr;
  } table[] = {
      {"..", 0x10},        {"sub", 0x10},    {"locked", 0x10},     {"secret", 0x12},
      {"plain.txt", 0x20}, {"ro.txt", 0x21}, {"hidden.txt", 0x22}, {"system.sys", 0x24},
  };
  for (const auto& row : table) {
    const DirEntry* e = Find(all, row.name);
    ASSERT_NE(e, nullptr) << row.name;
    EXPECT_EQ(e->Attr, row.attr) << row.name;
  }
  EXPECT_EQ(Find(all, "."), nullptr);
  // The loop above has already shown that plain.txt is listed, so this result can be dereferenced.
  EXPECT_EQ(Find(all, "plain.txt")->Size, 5u);
  // The picker's passes: plain folders, then files that are neither hidden nor system.
  EXPECT_EQ(Names(List(dir_, "*.*", 0x10, SearchKeep::PlainFolders)),
            (std::vector<std::string>{"..", "locked", "sub"}));
  // The mask lacks 0x02, so hidden.txt stays out although the pattern fits it.
  EXPECT_EQ(Names(List(dir_, "*.TXT", 0x21)), (std::vector<std::string>{"plain.txt", "ro.txt"}));
  SetFileAttributesW(Wide_Path(Path("ro.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);  // so that it can be removed
}

TEST_F(DirSearchTest, ParentComesFirstThenNamesWithoutRegardToCase) {
  for (const char* name : {"b.txt", "A.TXT", "c", "_x", "Zed"}) Make_File(name);
  Make_Dir("dir");
  // '_' (0x5F) lies between 'Z' (0x5A) and 'a' (0x61), so "_x" comes last only when letters
  // compare as capitals.
  EXPECT_EQ(Names(List(dir_, "*.*", 0x37)),
            (std::vector<std::string>{"..", "A.TXT", "b.txt", "c", "dir", "Zed", "_x"}));
}

TEST_F(DirSearchTest, BackslashesDriveRootsAndTheParentEntry) {
  Make_Dir("sub");
  Make_File("sub\\one.zip");
  const std::string sub = folder_.Path() + "sub";
  for (const std::string& form : {sub, sub + "\\", sub + "/"}) {
    SCOPED_TRACE(form);
    EXPECT_EQ(Names(List(form, "*.ZIP", 0x21)), std::vector<std::string>{"one.zip"});
  }
  const DirEntry up = Parent_Entry(folder_.Path());
  EXPECT_EQ(up.Name, "..");
  EXPECT_EQ(up.Attr, 0x10);
  EXPECT_NE(up.Time, 0u);

  // The top of a drive has no way further up.
  const std::string root = folder_.Path().substr(0, Root_Length(folder_.Path()));
  ASSERT_EQ(root.size(), 3u) << folder_.Path();
  const auto top = List(root, "*", 0x37);
  // An empty listing would pass the two checks below without proving anything.
  ASSERT_FALSE(top.empty());
  EXPECT_EQ(Find(top, ".."), nullptr);
  EXPECT_EQ(Find(top, "."), nullptr);
}

}  // namespace
}  // namespace platform
