#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "manager/manager_state.h"
#include "manager/remove_files.h"
#include "platform/record_file.h"
#include "tests/manager/manager_fixture.h"
#include "tests/support/environment.h"
#include "tests/support/foreign_lock.h"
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
    std::size_t NameWidth;
    std::string Line;
  };
  const Case cases[] = {
      {"/bbs/UPLOADS/ARCHIVE.ZIP", "GUEST", 12, "ARCHIVE.ZIP   -  GUEST"},
      {"NOSLASH.TXT", "A B", 12, "NOSLASH.TXT   -  A B"},
      {"/x/", "", 12, std::string(12, ' ') + "  -  "},
      {"/f/F.ZIP", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 12, "F.ZIP         -  ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456"},
      // Beside longer names the column widens; a name longer than it ends in the cut mark.
      {"/x/a-much-longer-name.tar.gz", "BOB", 24, "a-much-longer-name.tar.\xAF  -  BOB"},
      {"/f/F.ZIP", "BOB", 24, "F.ZIP                     -  BOB"},
      {"/f/caf\xC3\xA9.zip", "JOS\x82", 12, "caf\x82.zip      -  JOS\x82"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    queue::QueueEntry entry;
    entry.FileName.Assign(c.Path);
    entry.UserName.Assign(c.User);
    EXPECT_EQ(manager::Remove_List_Line(entry, c.NameWidth), c.Line);
  }
}

// Two names that share their first 23 characters: the column shows both cut alike, the
// frame row under the list names the one under the bar whole, and the users line up.
TEST_F(RemoveFilesTest, LongNamesKeepTheColumnsAndTheBarsEntryIsNamedWhole) {
  const std::string one = "/files/somegame-version-2024-edition-1.zip";
  const std::string two = "/files/somegame-version-2024-edition-2.zip";
  Write(queue::QueueFileName, As_String(Entry_Bytes(one, "ANNA")) + As_String(Entry_Bytes("/f/S.ZIP", "BOB")) +
                                  As_String(Entry_Bytes(two, "CARL")));
  Start_With_Config();
  std::vector<std::string> rows;
  std::string firstNote, thirdNote;
  Then([&] {
    for (int row = 7; row <= 11; ++row) rows.push_back(Shown(row));
    firstNote = Shown(11);
    Keys({Down, Down});
  });
  Then([&] {
    thirdNote = Shown(11);
    Keys({Enter});
  });
  manager::Remove_Files();
  ASSERT_EQ(rows.size(), 5u);
  const std::size_t user = rows[1].find("  -  ANNA");
  ASSERT_NE(user, std::string::npos) << rows[1];
  EXPECT_EQ(rows[2].find("  -  BOB"), user) << rows[2];
  EXPECT_EQ(rows[3].find("  -  CARL"), user) << rows[3];
  EXPECT_NE(rows[1].find("somegame-version-2024-e\xAF"), std::string::npos) << rows[1];
  EXPECT_NE(firstNote.find(" " + one + " "), std::string::npos) << firstNote;
  EXPECT_NE(thirdNote.find(" " + two + " "), std::string::npos) << thirdNote;
}

// The same name in two long folders: the frame row keeps each path's end, the name and
// the folders nearest it, behind the mark where its start is cut.
TEST_F(RemoveFilesTest, TheBarsPathTooLongForTheFrameRowKeepsItsEnd) {
  const std::string folders = "/srv/bbs/files/uploads-from-the-callers-of-2026/";
  const std::string one = folders + "january/REPORT.ZIP", two = folders + "february/REPORT.ZIP";
  Write(queue::QueueFileName, As_String(Entry_Bytes(one, "ANNA")) + As_String(Entry_Bytes(two, "BOB")));
  Start_With_Config();
  std::string firstNote, secondNote;
  Then([&] {
    firstNote = Shown(10);
    Keys({Down});
  });
  Then([&] {
    secondNote = Shown(10);
    Keys({Enter});
  });
  manager::Remove_Files();
  // The window's inside is 54 wide: a blank, 50 characters and a blank after the corner.
  EXPECT_EQ(firstNote.substr(13, 52), " \xAE" + one.substr(one.size() - 49) + " ") << firstNote;
  EXPECT_EQ(secondNote.substr(13, 52), " \xAE" + two.substr(two.size() - 49) + " ") << secondNote;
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
// entries the door removed would come back.
TEST_F(RemoveFilesTest, QueueFileReplacedSinceStartUpIsOpenedAgain) {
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

// A queue longer than the list says so before the list opens, and keeps what is not listed.
TEST_F(RemoveFilesTest, RecordsPastTheListAreToldOfAndStayInTheFile) {
  const std::vector<std::string> records = Write_Queue(257);
  Start_With_Config();
  std::string box;
  Then([&] {
    box = Shown(13);
    Keys({Key('x'), Space, Enter});
  });
  manager::Remove_Files();
  EXPECT_NE(box.find("First 255 of 257 listed; givromgr remove removes the rest - Press any key"), std::string::npos)
      << box;
  const std::string bytes = File("GIVRO.DAT");
  ASSERT_EQ(bytes.size(), 256 * queue::QueueEntry::Bytes);
  EXPECT_EQ(bytes.substr(0, queue::QueueEntry::Bytes), records[1]);
  EXPECT_EQ(bytes.substr(255 * queue::QueueEntry::Bytes), records[256]);
}

// While the list is open a door delivers the first entry and the sysop's upload processor
// appends one: Enter removes what was tagged from the queue as it is then, nothing else.
TEST_F(RemoveFilesTest, TaggedEntriesLeaveTheQueueAsItIsWhenEnterIsPressed) {
  const std::vector<std::string> records = Write_Queue(5);
  Write("GIVRO.DAT", Joined(records, {1, 2, 3, 4}));
  Start_With_Config();
  Then([&] {
    Write("NEW.DAT", Joined(records, {2, 3, 4, 5}));
    ASSERT_EQ(platform::Rename_File("NEW.DAT", "GIVRO.DAT"), 0);
    // The first is tagged too: it is gone already and is skipped.
    Keys({Space, Down, Down, Space, Enter});
  });
  manager::Remove_Files();
  EXPECT_EQ(File("GIVRO.DAT"), Joined(records, {2, 4, 5}));
}

TEST_F(RemoveFilesTest, QueueInUseShowsItsBoxAndChangesNothing) {
  setenv("GIVRO_LOCK_WAIT", "0.1", 1);
  const std::vector<std::string> records = Write_Queue(2);
  Start_With_Config();
  std::string box;
  {
    test_support::ForeignLock held(folder_ / queue::LockFileName);
    Then([&] {
      box = Shown(13);
      Keys({Key('x')});
    });
    manager::Remove_Files();
  }
  EXPECT_NE(box.find("Queue in use by another program, try again"), std::string::npos) << box;

  // Held from when the list is shown to Enter: the list goes, nothing is removed.
  box.clear();
  std::unique_ptr<test_support::ForeignLock> later;
  Then([&] {
    later = std::make_unique<test_support::ForeignLock>(folder_ / queue::LockFileName);
    Keys({Space, Enter});
  });
  Then([&] {
    box = Shown(13);
    Keys({Key('x')});
  });
  manager::Remove_Files();
  unsetenv("GIVRO_LOCK_WAIT");
  EXPECT_NE(box.find("Queue in use by another program, try again"), std::string::npos) << box;
  EXPECT_EQ(File("GIVRO.DAT"), Joined(records, {1, 2}));
}

TEST_F(RemoveFilesTest, AFullListOf255SaysNothingMore) {
  Write_Queue(255);
  Start_With_Config();
  std::string hint;
  Then([&] {
    hint = Shown(25, 2, 80);
    Keys({Enter});
  });
  manager::Remove_Files();
  EXPECT_EQ(hint, ui::Pad_Right("[SPACE/T] - Tag files  [ENTER] - Accept", 79));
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
