// A queue file deleted while the Manager holds it open. Only where a deleted file's name goes
// at once: Windows keeps it until the last handle is closed.
#include <gtest/gtest.h>

#include <string>

#include "manager/remove_files.h"
#include "platform/record_file.h"
#include "tests/manager/manager_fixture.h"

namespace manager_test {
namespace {

using RemoveFilesTest = ManagerTest;

// A missing queue file is created as at start-up.
TEST_F(RemoveFilesTest, QueueFileRemovedSinceStartUpIsMadeAgain) {
  Write_Queue(4);
  Start_With_Config();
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

}  // namespace
}  // namespace manager_test
