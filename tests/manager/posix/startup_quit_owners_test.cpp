// Start and quit with file modes, owners and links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "manager/main_menu.h"
#include "manager/manager_state.h"
#include "tests/manager/startup_quit_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace manager_test {
namespace {

ino_t Inode_Of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

mode_t Mode_Of(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST_F(StartupTest, UnchangedRunRewritesTheSameBytesUnderTheExistingNames) {
  struct Names {
    const char* Config;
    const char* Queue;
  };
  for (const Names names : {Names{"GIVRO.CFG", "GIVRO.DAT"}, Names{"givro.cfg", "Givro.Dat"}}) {
    SCOPED_TRACE(names.Config);
    manager::Reset_Manager();
    std::remove((folder_ / "GIVRO.CFG").c_str());
    std::remove((folder_ / "GIVRO.DAT").c_str());
    const std::string config = Sample_Config();
    const std::string entries = As_String(Entry_Bytes("/f/A.ZIP", "SYSOP")) + As_String(Entry_Bytes("/f/B.ZIP", ""));
    Write(names.Config, config);
    Write(names.Queue, entries);
    ASSERT_EQ(chmod((folder_ / names.Config).c_str(), 0640), 0);

    manager::Start_Manager();  // no box: nothing waits for a key
    EXPECT_EXIT(
        {
          Allow_End();
          Keys({Key('Y')});
          manager::Quit_Manager();
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(File(names.Config), config);
    EXPECT_EQ(Mode_Of(folder_ / names.Config), 0640u);
    EXPECT_EQ(File(names.Queue), entries);
    EXPECT_EQ(Exists("GIVRO.CFG"), names.Config == std::string("GIVRO.CFG"));
    EXPECT_EQ(Exists("GIVRO.DAT"), names.Queue == std::string("GIVRO.DAT"));
  }
}


// A sysop may keep the configuration read-only; it must still be read, not replaced.
TEST_F(StartupTest, ConfigThatMayOnlyBeReadIsRead) {
  const std::string config = Sample_Config();
  Write("GIVRO.CFG", config);
  Write("GIVRO.DAT", "");
  ASSERT_EQ(chmod((folder_ / "GIVRO.CFG").c_str(), 0444), 0);
  ASSERT_EQ(chmod((folder_ / "GIVRO.DAT").c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
  EXPECT_EXIT(
      {
        // Root may write any file, so the check runs as a user that may not.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(98);
        manager::Start_Manager();  // a box would wait for a key and fail the test
        const queue::ConfigBytes read = queue::Encode_Config(manager::Manager().Config);
        _exit(std::string(read.begin(), read.end()) == config ? 0 : 97);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(File("GIVRO.CFG"), config);
}


// A folder the sysop may not add files to, holding a GIVRO.CFG they may write: the record
// goes into that file itself, which keeps its inode and mode.
TEST_F(QuitTest, FolderWithoutWriteRightRewritesTheConfigInPlace) {
  Write("GIVRO.DAT", "");
  Start_With_Config(Sample_Config());
  manager::Manager().Config.TextColor = {12, 4};
  const std::string path = folder_ / "GIVRO.CFG";
  ASSERT_EQ(chmod(path.c_str(), 0646), 0);
  const ino_t inode = Inode_Of(path);
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0555), 0);
  EXPECT_EXIT(
      {
        Allow_End();
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(98);
        Keys({Key('y')});
        manager::Quit_Manager();
      },
      ::testing::ExitedWithCode(0), "");
  ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
  EXPECT_EQ(File("GIVRO.CFG").substr(0, 2), "\x0C\x04");
  EXPECT_EQ(File("GIVRO.CFG").size(), queue::ConfigRecord::Bytes);
  EXPECT_EQ(Inode_Of(path), inode);
  EXPECT_EQ(Mode_Of(path), 0646u);
  EXPECT_TRUE(No_Config_Temp_File(folder_.Path()));
}


// Run as root in a folder of the BBS's user: what Quit replaces keeps its owner and mode,
// what start-up creates belongs to the folder's owner, and a linked GIVRO.CFG stays a link.
TEST_F(QuitTest, RootLeavesTheFilesToTheFoldersOwnerAndLinksAsLinks) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  struct stat st {};
  ASSERT_EQ(chown(folder_.Path().c_str(), 65534, 65534), 0);
  Then([&] { Keys({Key('x')}); });  // the box for the new config file
  manager::Start_Manager();
  for (const char* name : {"GIVRO.DAT", "GIVRO.CFG"}) {
    ASSERT_EQ(stat((folder_ / name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u) << name;
    EXPECT_EQ(st.st_gid, 65534u) << name;
  }
  manager::Reset_Manager();

  // Root works there with the owner's rights, so the link leads where that owner may write.
  test_support::TempFolder elsewhere;
  ASSERT_EQ(chown(elsewhere.Path().c_str(), 65534, 65534), 0);
  const std::string real = elsewhere / "givro.cfg";
  test_support::Write_File(real, Sample_Config());
  ASSERT_EQ(chown(real.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(real.c_str(), 0640), 0);
  std::remove((folder_ / "GIVRO.CFG").c_str());
  ASSERT_EQ(symlink(real.c_str(), (folder_ / "GIVRO.CFG").c_str()), 0);
  manager::Start_Manager();
  manager::Manager().Config.TextColor = {12, 4};
  Quit_And_Save();
  ASSERT_EQ(lstat((folder_ / "GIVRO.CFG").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(test_support::Read_File(real).substr(0, 2), "\x0C\x04");
  ASSERT_EQ(stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_TRUE(No_Config_Temp_File(elsewhere.Path()));
}

}  // namespace
}  // namespace manager_test
