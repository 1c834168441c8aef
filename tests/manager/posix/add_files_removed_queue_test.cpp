// A queue file deleted while the Manager holds it open. Only where a deleted file's name goes
// at once: Windows keeps it until the last handle is closed.
#include <gtest/gtest.h>

#include <string>

#include "manager/add_files.h"
#include "platform/record_file.h"
#include "tests/manager/add_files_fixture.h"

namespace manager_test {
namespace {

TEST_F(AddFilesTest, QueueFileRemovedSinceStartUpIsMadeAgain) {
  Write_Queue(3);
  Start_With_Config();
  ASSERT_EQ(platform::Delete_File(queue::QueueFileName), 0);
  Add_Keys("cid", 'n', 'n');
  manager::Add_Files();
  EXPECT_EQ(Queue(), Expected_Record(pickedPath_, "CID", false, false));
}

}  // namespace
}  // namespace manager_test
