#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <string>
#include <vector>

#include "manager/add_files.h"
#include "tests/manager/add_files_fixture.h"

namespace manager_test {
namespace {

// A full disk that takes part of the record: the queue is cut back, so no door ever reads
// half an entry.
TEST_F(AddFilesTest, AppendCutShortByAFullDiskLeavesNoPartialRecord) {
  const std::vector<std::string> records = Write_Queue(2);
  Start_With_Config();
  EXPECT_EXIT(
      {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 2 * RecordBytes + 50;
        setrlimit(RLIMIT_FSIZE, &limit);
        Add_Keys("dee", 'y', 'y');
        manager::Add_Files();
      },
      ::testing::ExitedWithCode(101), "Runtime error 101");
  EXPECT_EQ(Queue(), records[0] + records[1]);
}

}  // namespace
}  // namespace manager_test
