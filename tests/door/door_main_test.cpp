/*
 * Checks the boundary of the start-up memory check: 4087 free bytes stop the program there, 4088
 * let it go on to the missing configuration file. Both runs end with exit code 0, so only the log
 * tells them apart.
 */
#include "door/door_main.h"

#include <gtest/gtest.h>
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
  for (const std::size_t bytes : {std::size_t{4087}, std::size_t{4088}}) {
    // The checks end the process, so each run gets a child process. The changed folder and memory
    // figure stay in that child, while both write to the log the environment names.
    EXPECT_EXIT(
        {
          if (chdir(folder.Path().c_str()) != 0) std::abort();
          platform::Set_Free_Memory_For_Test(bytes);
          DoorState state;
          RunStartupChecks(state);
        },
        ::testing::ExitedWithCode(0), "");
  }
  const std::string log = test_support::Read_File(folder / "GIVRO.LOG");
  const auto memory = log.find("  GV: Not enough memory to store download list\r\n");
  const auto config = log.find("  GV: Couldn't read config file!\r\n");
  ASSERT_NE(memory, std::string::npos) << log;
  ASSERT_NE(config, std::string::npos) << log;
  EXPECT_LT(memory, config) << "4087 bytes fail, 4088 pass on to the next check";
  EXPECT_EQ(log.find("memory", config), std::string::npos) << log;
}

}  // namespace
}  // namespace door
