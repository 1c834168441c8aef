#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "manager/manager_state.h"
#include "manager/remove_files.h"
#include "platform/record_file.h"
#include "tests/manager/manager_fixture.h"
#include "ui/screen.h"

namespace manager_test {
namespace {

// A rewrite's temporary file carries its process's id, and a death test runs in a child.
bool Any_Temp_File() {
  for (const auto& item : std::filesystem::directory_iterator("."))
    if (item.path().filename().string().starts_with("GIVRODAT")) return true;
  return false;
}

using RemoveFilesTest = ManagerTest;

std::string Joined(const std::vector<std::string>& records, std::initializer_list<int> numbers) {
  std::string bytes;
  for (const int n : numbers) bytes += records[static_cast<std::size_t>(n - 1)];
  return bytes;
}

TEST_F(RemoveFilesTest, LineIsNamePartPaddedSeparatorAndUserCutAt50) {
  struct Case {
    const char* Path;
    const char* User;
    std::string Line;
  };
  const Case cases[] = {
      {"/bbs/UPLOADS/ARCHIVE.ZIP", "GUEST", "ARCHIVE.ZIP   -  GUEST"},
      {"NOSLASH.TXT", "A B", "NOSLASH.TXT   -  A B"},
      {"/x/a-much-longer-name.tar.gz", "BOB", "a-much-longer-name.tar.gz  -  BOB"},
      {"/x/", "", std::string(12, ' ') + "  -  "},
      {"/f/F.ZIP", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
       "F.ZIP         -  ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    queue::QueueEntry entry;
    entry.FileName.Assign(c.Path);
    entry.UserName.Assign(c.User);
    EXPECT_EQ(manager::Remove_List_Line(entry), c.Line);
  }
}

TEST_F(RemoveFilesTest, TaggedEntriesLeaveAndTheRestKeepTheirOrder) {
  const std::vector<std::string> records = Write_Queue(5);
  Start_With_Config();
  std::string hint;
  std::string firstLine;
  Then([&] {
    hint = Shown(25, 2, 80);
    firstLine = Shown(8);
    // Tag the first and the third; the second is tagged and untagged again; Esc is ignored.
    Keys({Space, Down, Key('T'), Key('T'), Down, Key('t'), Esc, Enter});
  });
  manager::Remove_Files();

  EXPECT_EQ(hint, ui::Pad_Right("[SPACE/T] - Tag files  [ENTER] - Accept", 79));
  EXPECT_NE(firstLine.find("F1.ZIP        -  U1"), std::string::npos) << firstLine;
  EXPECT_EQ(File("GIVRO.DAT"), Joined(records, {2, 4, 5}));
  EXPECT_FALSE(Any_Temp_File());
  std::uint64_t size = 0;
  ASSERT_EQ(manager::Manager().QueueFile.Size(size), 0);
  EXPECT_EQ(size, 3u);
}

TEST_F(RemoveFilesTest, EnterWithNothingTaggedKeepsTheSameRecords) {
  const std::vector<std::string> records = Write_Queue(3);
  Start_With_Config();
  Keys({Down, Enter});
  manager::Remove_Files();
  EXPECT_EQ(File("GIVRO.DAT"), Joined(records, {1, 2, 3}));
  EXPECT_TRUE(manager::Manager().QueueFile.Is_Open());
}

// The door rewrites the queue by renaming a new file over it while the Manager may hold
// the old one open: the list and the rewrite must start from the door's file, or the
// entries the door removed would come back. A missing queue file is created as at start-up.
TEST_F(RemoveFilesTest, QueueFileReplacedOrRemovedSinceStartUpIsOpenedAgain) {
  const std::vector<std::string> records = Write_Queue(4);
  Start_With_Config();
  Write("GIVRODAT.TMP", Joined(records, {2, 3, 4}));
  ASSERT_EQ(platform::Rename_File("GIVRODAT.TMP", "GIVRO.DAT"), 0);
  std::string firstLine;
  Then([&] {
    firstLine = Shown(8);
    Keys({Down, Space, Enter});
  });
  manager::Remove_Files();
  EXPECT_NE(firstLine.find("F2.ZIP        -  U2"), std::string::npos) << firstLine;
  EXPECT_EQ(File("GIVRO.DAT"), Joined(records, {2, 4}));

  ASSERT_EQ(platform::Delete_File("GIVRO.DAT"), 0);
  std::string box;
  Then([&] {
    box = Shown(13);
    Keys({Key('x')});
  });
  manager::Remove_Files();
  EXPECT_NE(box.find("No files in data file"), std::string::npos) << box;
  EXPECT_EQ(File("GIVRO.DAT"), "");
}

TEST_F(RemoveFilesTest, EmptyQueueOnlySaysSo) {
  Start_With_Config();
  std::string box;
  Then([&] {
    box = Shown(13);
    Keys({Key('x')});
  });
  manager::Remove_Files();
  EXPECT_EQ(box.substr(22, 37), "No files in data file - Press any key");
  EXPECT_EQ(File("GIVRO.DAT"), "");
  EXPECT_FALSE(Any_Temp_File());
}

TEST_F(RemoveFilesTest, RecordsPastTheListStayInTheFile) {
  const std::vector<std::string> records = Write_Queue(257);
  Start_With_Config();
  Keys({Space, Enter});
  manager::Remove_Files();
  const std::string bytes = File("GIVRO.DAT");
  ASSERT_EQ(bytes.size(), 256 * queue::QueueEntry::Bytes);
  EXPECT_EQ(bytes.substr(0, queue::QueueEntry::Bytes), records[1]);
  EXPECT_EQ(bytes.substr(255 * queue::QueueEntry::Bytes), records[256]);
}

TEST_F(RemoveFilesTest, FailingStepIsFatalAndLeavesTheQueueFile) {
  struct Case {
    const char* Name;
    platform::FileStep Step;
    int Occurrence;
    const char* Path;
    int Code;
  };
  const Case cases[] = {
      {"listing read", platform::FileStep::Read, 2, "GIVRO.DAT", 100},
      {"rewrite read", platform::FileStep::Read, 5, "GIVRO.DAT", 100},
      {"create temporary", platform::FileStep::Create, 1, "GIVRODAT-", 5},
      {"write temporary", platform::FileStep::Write, 2, "GIVRODAT-", 101},
      {"rename", platform::FileStep::Rename, 1, "GIVRODAT-", 5},
  };
  const std::vector<std::string> records = Write_Queue(3);
  Start_With_Config();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EXIT(
        {
          platform::Fail_File_Step(c.Step, c.Occurrence, 0, c.Path);
          Keys({Space, Enter});
          manager::Remove_Files();
        },
        ::testing::ExitedWithCode(c.Code), "Runtime error " + std::to_string(c.Code));
    EXPECT_EQ(File("GIVRO.DAT"), Joined(records, {1, 2, 3}));
    EXPECT_FALSE(Any_Temp_File());
  }
}

}  // namespace
}  // namespace manager_test
