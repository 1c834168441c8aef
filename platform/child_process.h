// Running a child program directly: fork and exec with the arguments as given, no shell,
// so nothing in an argument is ever interpreted.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ChildIo {
  int StdIn = -1;  // descriptors the child gets as 0, 1 and 2; -1 keeps the parent's
  int StdOut = -1;
  int StdErr = -1;
  // Called with the child's process id while the parent waits for it: at least every 50 ms
  // and at once after a signal, so that a hang-up the parent gets can be passed on.
  std::function<void(int pid)> WhileWaiting = nullptr;
};

struct ChildResult {
  int Error = 0;       // 0 when the program ran; else a DOS error number (2: not found)
  int ExitCode = 0;    // the child's exit code; 128 + N when signal N ended it
  bool Signaled = false;
};

// Learns at once that a child ended, so that a wait for it can sleep in a poll: a pidfd where
// the kernel has them, else a pipe that a SIGCHLD handler writes to. Made before the fork (the
// handler must be in place before the child can end) and dropped after the child is reaped.
// While it exists SIGCHLD is never ignored, which would make the child unwaitable.
class ChildExitWatch {
 public:
  ChildExitWatch();
  ~ChildExitWatch();
  ChildExitWatch(const ChildExitWatch&) = delete;
  ChildExitWatch& operator=(const ChildExitWatch&) = delete;

  // After the fork, in the parent.
  void Watch(pid_t pid);
  // Sleeps until the child may have ended (true) or TimeoutMs passed or a signal came (false).
  // True can also mean another child of this process ended; waitpid tells.
  bool Wait(int timeoutMs);

 private:
  int Fd_ = -1;        // the pidfd, or the read end of the signal pipe
  bool Pipe_ = false;
  struct sigaction OldAction_ {};
  bool Restore_ = false;
};

// Makes ChildExitWatch use its SIGCHLD pipe even where pidfds exist, so that tests reach it.
void Use_Child_Signal_Pipe_For_Test(bool use);

// Why Run_Program could not start Program, found as it finds it: "" when Program is an
// executable regular file, else the reason ("No such file or directory", "Permission
// denied", "not found on PATH", ...). Checked before a caller is promised a transfer.
std::string Why_Not_Runnable(const std::string& program, bool searchPath = false);

// Runs Program (a path; with SearchPath, a bare name is looked up on PATH) with Args as
// argv[1..], waits for it and returns how it ended.
ChildResult Run_Program(const std::string& program, const std::vector<std::string>& args,
                        const ChildIo& io = {}, bool searchPath = false);

}  // namespace platform
