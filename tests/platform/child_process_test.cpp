/*
 * Runs real programs through Run_Program and checks what reaches them and what comes back:
 * arguments, standard input, exit code, signal and start errors. The caller opens the descriptors
 * it passes in ChildIo and closes them itself after the run.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::Read_File;
using test_support::TempFolder;

TEST(ChildProcessTest, ArgumentsReachTheChildLiterally) {
  TempFolder folder;
  const std::vector<std::string> args = {"%s\n",          "two words",  "it's \"quoted\"", "$(rm -rf /); `id` | &&",
                                         "*.* ~ > out.txt", "back\\slash", ""};
  const int out = open((folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(out, 0);

  const ChildResult result = Run_Program("printf", args, ChildIo{.StdOut = out}, true);
  close(out);

  ASSERT_EQ(result.Error, 0);
  EXPECT_EQ(result.ExitCode, 0);
  std::string expected;
  // args[0] is printf's format, which it reuses for each further argument, so the last, empty one
  // still yields a line of its own.
  for (std::size_t i = 1; i < args.size(); ++i) expected += args[i] + "\n";
  EXPECT_EQ(Read_File(folder / "out"), expected);
  EXPECT_FALSE(test_support::Read_File(folder / "out.txt").size());
}

TEST(ChildProcessTest, ExitCodesSignalsAndMissingPrograms) {
  EXPECT_EQ(Run_Program("/bin/sh", {"-c", "exit 7"}).ExitCode, 7);
  const ChildResult killed = Run_Program("/bin/sh", {"-c", "kill -TERM $$"});
  EXPECT_TRUE(killed.Signaled);
  // $$ is the shell's own process id, so it ends itself; SIGTERM is 15, which makes 143.
  EXPECT_EQ(killed.ExitCode, 128 + SIGTERM);
  EXPECT_EQ(Run_Program("/no/such/program", {}).Error, DosPathNotFound);
  EXPECT_EQ(Run_Program("/bin/no-such-program", {}).Error, DosFileNotFound);
  EXPECT_EQ(Run_Program("no-such-program-anywhere", {}, {}, true).Error, DosFileNotFound);
}

TEST(ChildProcessTest, ChildGetsTheGivenStandardInput) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(write(fds[1], "caller bytes", 12), 12);
  // Without this close, cat would never see the end of its input and Run_Program would not return.
  close(fds[1]);
  TempFolder folder;
  const int out = open((folder / "copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const ChildResult result = Run_Program("/bin/cat", {}, ChildIo{.StdIn = fds[0], .StdOut = out});
  close(fds[0]);
  close(out);

  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(Read_File(folder / "copy"), "caller bytes");
}

}  // namespace
}  // namespace platform
