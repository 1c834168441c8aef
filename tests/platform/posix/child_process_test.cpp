/*
 * Starts real programs through Run_Program and checks what comes back: an Error when nothing could
 * be started, otherwise an ExitCode, with Signaled set after a death by signal. Output goes to
 * files in a temporary folder and is read back once the child has ended. The parameterised tests
 * drive ChildExitWatch directly and then Run_Program with SIGCHLD ignored, once for each way of
 * noticing a child's end.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <utility>

#include "platform/dos_error.h"
#include "platform/posix/child_exit_watch.h"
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
  // args[0] is printf's format, which printf reuses for each further argument, so the six after it
  // give six lines, the last one bare for the empty argument.
  for (std::size_t i = 1; i < args.size(); ++i) expected += args[i] + "\n";
  EXPECT_EQ(Read_File(folder / "out"), expected);
  EXPECT_FALSE(test_support::Read_File(folder / "out.txt").size());
}

TEST(ChildProcessTest, ExitCodesSignalsAndMissingPrograms) {
  EXPECT_EQ(Run_Program("/bin/sh", {"-c", "exit 7"}).ExitCode, 7);
  // $$ is the shell's own process number, so the shell kills itself and has no exit status to
  // give; the code is then 128 plus the signal, 128 + 15 = 143 for SIGTERM.
  const ChildResult killed = Run_Program("/bin/sh", {"-c", "kill -TERM $$"});
  EXPECT_TRUE(killed.Signaled);
  EXPECT_EQ(killed.ExitCode, 128 + SIGTERM);
  // The error tells which part is missing: /no/such does not exist, so the path is not found,
  // while /bin exists and just lacks the file.
  EXPECT_EQ(Run_Program("/no/such/program", {}).Error, DosPathNotFound);
  EXPECT_EQ(Run_Program("/bin/no-such-program", {}).Error, DosFileNotFound);
  EXPECT_EQ(Run_Program("no-such-program-anywhere", {}, {}, true).Error, DosFileNotFound);
}

// What Run_Program would fail on is told beforehand; running as root, any execute bit counts.
TEST(ChildProcessTest, WhyAProgramCannotBeRun) {
  TempFolder folder;
  test_support::Write_File(folder / "plain.txt", "text");
  // No execute bit at all, so the refusal holds for root as well.
  chmod((folder / "plain.txt").c_str(), 0644);
  const std::pair<std::string, std::string> cases[] = {
      {"/bin/sh", ""},
      {"", "no program named"},
      {folder / "missing", "No such file or directory"},
      {folder / "missing/dsz", "No such file or directory"},
      {folder.Path(), "Is a directory"},
      {"/dev/null", "not a regular file"},
      {folder / "plain.txt", "Permission denied"},
  };
  for (const auto& [program, why] : cases) EXPECT_EQ(Why_Not_Runnable(program), why) << program;
  EXPECT_EQ(Why_Not_Runnable("sh", true), "");
  EXPECT_EQ(Why_Not_Runnable("no-such-program-anywhere", true), "not found on PATH");
  EXPECT_EQ(Why_Not_Runnable("no-such-program-anywhere"), "No such file or directory") << "a name in the current folder";
}

TEST(ChildProcessTest, ChildGetsTheGivenStandardInput) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  ASSERT_EQ(write(fds[1], "caller bytes", 12), 12);
  // cat reads until end of file, which comes once no write end is open; left open, this one would
  // keep Run_Program waiting. The 12 bytes fit the pipe's buffer, so writing them before there is
  // a reader does not block.
  close(fds[1]);
  TempFolder folder;
  const int out = open((folder / "copy").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

  const ChildResult result = Run_Program("/bin/cat", {}, ChildIo{.StdIn = fds[0], .StdOut = out});
  close(fds[0]);
  close(out);

  EXPECT_EQ(result.ExitCode, 0);
  EXPECT_EQ(Read_File(folder / "copy"), "caller bytes");
}

// Both ways of learning of the child's end: the pidfd, and the pipe a SIGCHLD handler writes.
class ChildExitWatchTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { Use_Child_Signal_Pipe_For_Test(GetParam()); }
  // The choice outlives a test, so it goes back to the pidfd for whatever runs next.
  void TearDown() override { Use_Child_Signal_Pipe_For_Test(false); }
};

INSTANTIATE_TEST_SUITE_P(Ways, ChildExitWatchTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SignalPipe" : "Pidfd"; });

TEST_P(ChildExitWatchTest, WakesWhenTheChildEndsAndNotBefore) {
  int hold[2];
  ASSERT_EQ(pipe2(hold, O_CLOEXEC), 0);
  ChildExitWatch watch;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child must drop its own copy of the write end, or its read would never see end of file
    // when the parent closes the other copy.
    close(hold[1]);
    char byte;
    [[maybe_unused]] const ssize_t ignored = read(hold[0], &byte, 1);
    _exit(5);
  }
  close(hold[0]);
  watch.Watch(pid);
  EXPECT_FALSE(watch.Wait(20));  // still held
  close(hold[1]);
  // A watch that misses the end sleeps out the whole minute and says false.
  EXPECT_TRUE(watch.Wait(60'000));
  int status = 0;
  // With WNOHANG this succeeds only if the child has already ended when Wait says true and the
  // watch has left its status uncollected.
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), pid);
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

// A host may start the door with SIGCHLD ignored, which has the kernel reap children unseen.
TEST_P(ChildExitWatchTest, ExitCodesArriveThoughTheHostIgnoresSigchld) {
  struct sigaction ignore {}, before {}, after {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ASSERT_EQ(sigaction(SIGCHLD, &ignore, &before), 0);
  int calls = 0;
  const ChildResult watched =
      Run_Program("/bin/sh", {"-c", "exit 7"}, ChildIo{.WhileWaiting = [&calls](int) { ++calls; }});
  const ChildResult blocking = Run_Program("/bin/sh", {"-c", "exit 9"});
  // Puts the earlier handling back before the checks and fetches into after what Run_Program left
  // in force.
  sigaction(SIGCHLD, &before, &after);
  EXPECT_EQ(watched.Error, 0);
  EXPECT_EQ(watched.ExitCode, 7);
  EXPECT_GE(calls, 1);
  EXPECT_EQ(blocking.Error, 0);
  EXPECT_EQ(blocking.ExitCode, 9);
  EXPECT_EQ(after.sa_handler, SIG_IGN);  // given back as it was
}

}  // namespace
}  // namespace platform
