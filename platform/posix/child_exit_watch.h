// How a wait for a child learns at once that the child ended (POSIX side only).
#pragma once

#include <sys/types.h>

#include <csignal>

namespace platform {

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

}  // namespace platform
