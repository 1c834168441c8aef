// Root in a door folder that the BBS's user may write: names that user planted (a link under
// the name of a temporary file, of GIVRO.CFG or of GIVRO.LCK) never lead root's writes to a
// file of the system. The stand-in for such a file is root's alone: 0600 in a 0700 folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "manager/main_menu.h"
#include "manager/manager_state.h"
#include "manager/remove_files.h"
#include "queue/queue_rewrite.h"
#include "tests/manager/manager_fixture.h"

namespace manager_test {
namespace {

constexpr uid_t BbsUser = 65534;  // nobody, as the BBS's user
constexpr const char* RootOnly = "root's alone\n";

using PlantedNamesTest = ManagerTest;

struct State {
  std::string Bytes;
  uid_t Uid = 0;
  gid_t Gid = 0;
  mode_t Mode = 0;
  bool operator==(const State&) const = default;
};

State State_Of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return {};
  return {test_support::Read_File(path), st.st_uid, st.st_gid, st.st_mode & 07777};
}

std::string Screen_Text(const platform::TextPage& page) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += page.Row_Text(row) + "\n";
  return text;
}

TEST_F(PlantedNamesTest, RootNeverWritesThroughALinkTheBbsUserPlanted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant links as another user";
  test_support::TempFolder secret;
  ASSERT_EQ(chmod(secret.Path().c_str(), 0700), 0);
  const std::string victim = secret / "shadow";
  test_support::Write_File(victim, RootOnly);
  ASSERT_EQ(chmod(victim.c_str(), 0600), 0);
  const State before = State_Of(victim);

  enum class Operation { RemoveFiles, Quit };
  struct Case {
    std::string Planted;
    Operation Run;
    bool Refused;  // the operation says so and changes nothing; else it works
    // A hard link to the file, as the BBS's user can make one where fs.protected_hardlinks
    // is off, rather than a symbolic link.
    bool HardLink = false;
  };
  const Case cases[] = {
      {queue::Temp_Queue_File_Name(), Operation::RemoveFiles, false},
      {manager::Config_Temp_File_Name(), Operation::Quit, false},
      {"GIVRO.CFG", Operation::Quit, true},
      {"GIVRO.LCK", Operation::RemoveFiles, true},
      {"GIVRO.CFG", Operation::Quit, false, true},
      {"GIVRO.LCK", Operation::RemoveFiles, true, true},
  };
  for (const uid_t owner : {BbsUser, uid_t{0}}) {
    for (const Case& c : cases) {
      // In the BBS user's folder the folder's rights keep root out of root's file before
      // any hard link is looked at.
      if (c.HardLink && owner != 0) continue;
      SCOPED_TRACE(c.Planted + (c.HardLink ? " (hard link)" : "") +
                   (owner == 0 ? " in root's folder" : " in the BBS user's folder"));
      manager::Reset_Manager();
      for (const char* name : {"GIVRO.DAT", "GIVRO.CFG", "GIVRO.LCK"}) std::remove((folder_ / name).c_str());
      ASSERT_EQ(chown(folder_.Path().c_str(), owner, owner), 0);
      ASSERT_EQ(chmod(folder_.Path().c_str(), 0777), 0);
      const std::vector<std::string> records = Write_Queue(2);
      Write("GIVRO.CFG", std::string(queue::ConfigRecord::Bytes, '\x01'));
      for (const char* name : {"GIVRO.DAT", "GIVRO.CFG"}) ASSERT_EQ(chown((folder_ / name).c_str(), owner, owner), 0);
      manager::Start_Manager();
      // Planted while the Manager runs, as the BBS's user would.
      std::remove((folder_ / c.Planted).c_str());
      if (c.HardLink) {
        ASSERT_EQ(link(victim.c_str(), (folder_ / c.Planted).c_str()), 0);
      } else {
        ASSERT_EQ(symlink(victim.c_str(), (folder_ / c.Planted).c_str()), 0);
        ASSERT_EQ(lchown((folder_ / c.Planted).c_str(), BbsUser, BbsUser), 0);
      }

      // A refusal is a box that waits for a key.
      std::string screen;
      if (c.Refused) Then([&] { screen = Screen_Text(Shown_Page()), Keys({Key('x')}); });
      if (c.Run == Operation::RemoveFiles) {
        if (!c.Refused) Keys({Space, Enter});
        manager::Remove_Files();
        EXPECT_EQ(File("GIVRO.DAT"), c.Refused ? records[0] + records[1] : records[1]);
      } else if (c.Refused) {
        Keys({Key('y')});
        manager::Quit_Manager();
      } else {
        manager::Manager().Config.TextColor = {12, 4};
        Quit_And_Save();
        EXPECT_EQ(File("GIVRO.CFG").substr(0, 2), "\x0C\x04");
        // The replacement keeps the mode of the file it replaces, not of the one linked.
        EXPECT_NE(State_Of(folder_ / "GIVRO.CFG").Mode & 0040, 0u);
      }
      const std::string refusal = c.HardLink ? c.Planted + " has more than one name (a hard link): not written"
                                             : c.Planted + " is a link made by uid 65534: not followed";
      // In the BBS user's own folder the user's link counts as the folder owner's; followed
      // with that user's rights, it reaches nothing of root's.
      if (c.Refused && owner == 0) {
        EXPECT_NE(screen.find(refusal), std::string::npos) << screen;
      }
      EXPECT_TRUE(State_Of(victim) == before) << test_support::Read_File(victim);
      struct stat link {};
      EXPECT_TRUE(lstat((folder_ / c.Planted).c_str(), &link) != 0 || S_ISLNK(link.st_mode) || c.HardLink);
    }
  }
  manager::Reset_Manager();
}

}  // namespace
}  // namespace manager_test
