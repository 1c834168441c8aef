/*
 * Runs the list command with an output callback that, at the first text, probes the queue lock and
 * swaps the queue file, then compares the printed text with an undisturbed run.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/manager/command_line_fixture.h"

namespace manager_test {
namespace {

// A slow reader of the list keeps no door waiting, and a clean-up meanwhile changes nothing
// of what the list prints.
TEST_F(CommandLineTest, AListLetsGoOfTheLockBeforeItsOutputAndPrintsTheQueueAsItWas) {
  std::string bytes;
  for (int i = 1; i <= 3000; ++i) bytes += Str(Entry("/srv/files/area/FILE" + std::to_string(i) + ".ZIP", "SOMEONE"));
  Write_Queue(bytes);
  const std::string whole = Run({"list"}).Out;
  std::string printed;
  bool lockFree = false;
  manager::CommandStreams streams;
  streams.Send_Out = [&](std::string_view text) {
    if (printed.empty()) {
      const int fd = open((door_ / "GIVRO.LCK").c_str(), O_RDWR | O_CLOEXEC);
      // Zeroed fields make the probe span the whole file and give the l_pid of 0 that F_OFD_GETLK
      // requires. Unlike F_GETLK, it also reports locks held by this same process.
      struct flock probe {};
      probe.l_type = F_WRLCK;
      lockFree = fd >= 0 && fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type == F_UNLCK;
      close(fd);
      test_support::Write_File(door_ / "GIVRODAT-1.TMP", Str(Entry("/f/NEW.ZIP", "OTHER")));
      std::filesystem::rename(door_ / "GIVRODAT-1.TMP", door_ / "GIVRO.DAT");
    }
    printed += text;
    return 0;
  };
  const Ran ran = Run_Bare({"--dir", door_.Path(), "list"}, streams);
  EXPECT_EQ(ran.Status, 0);
  EXPECT_TRUE(lockFree);
  // The swapped-in queue has one entry, so rereading it after the first output would break this
  // match.
  EXPECT_EQ(printed + ran.Out, whole);
}

}  // namespace
}  // namespace manager_test
