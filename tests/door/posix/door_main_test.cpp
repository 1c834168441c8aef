#include "door/door_main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/free_memory.h"
#include "tests/support/temp_folder.h"

namespace door {
namespace {

// The whole-program tests reach every start-up check but memory, which only this seam lowers.
TEST(StartupChecksTest, TooLittleMemoryEndsBeforeTheConfigurationIsRead) {
  test_support::TempFolder folder;
  setenv("GIVRO_SYSLOG", (folder / "GIVRO.LOG").c_str(), 1);
  setenv("GIVRO_LOGSTYLE", "short", 1);
  // Too little memory is an ordinary end; with enough, the missing GIVRO.CFG ends it with 1.
  for (const std::size_t bytes : {std::size_t{4087}, std::size_t{4088}}) {
    EXPECT_EXIT(
        {
          if (chdir(folder.Path().c_str()) != 0) std::abort();
          platform::Set_Free_Memory_For_Test(bytes);
          DoorState state;
          RunStartupChecks(state);
        },
        ::testing::ExitedWithCode(bytes < 4088 ? 0 : 1), "");
  }
  const std::string log = test_support::Read_File(folder / "GIVRO.LOG");
  const auto memory = log.find("  GV: Not enough memory to store download list\r\n");
  const auto config = log.find("  GV: Couldn't read config file!\r\n");
  ASSERT_NE(memory, std::string::npos) << log;
  ASSERT_NE(config, std::string::npos) << log;
  EXPECT_LT(memory, config) << "4087 bytes fail, 4088 pass on to the next check";
  EXPECT_EQ(log.find("memory", config), std::string::npos) << log;
}

// A sysop may leave GIVRO.CFG read-only for the user the BBS runs doors as.
TEST(StartupChecksTest, ConfigThatMayOnlyBeReadIsRead) {
  test_support::TempFolder folder;
  setenv("GIVRO_SYSLOG", (folder / "GIVRO.LOG").c_str(), 1);
  setenv("GIVRO_LOGSTYLE", "short", 1);
  test_support::Write_File(folder / "GIVRO.CFG", std::string(266, '\0'));
  test_support::Write_File(folder / "GIVRO.DAT", "");
  ASSERT_EQ(chmod((folder / "GIVRO.CFG").c_str(), 0444), 0);
  ASSERT_EQ(chmod((folder / "GIVRO.DAT").c_str(), 0666), 0);
  ASSERT_EQ(chmod(folder.Path().c_str(), 0777), 0);
  EXPECT_EXIT(
      {
        // Root may write any file, so the check runs as a user that may not.
        if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(98);
        if (chdir(folder.Path().c_str()) != 0) _exit(97);
        DoorState state;
        RunStartupChecks(state);
        _exit(42);
      },
      ::testing::ExitedWithCode(42), "");
}

}  // namespace
}  // namespace door
