// Running a child program directly: fork and exec with the arguments as given, no shell,
// so nothing in an argument is ever interpreted.
#pragma once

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

// Runs Program (a path; with SearchPath, a bare name is looked up on PATH) with Args as
// argv[1..], waits for it and returns how it ended.
ChildResult Run_Program(const std::string& program, const std::vector<std::string>& args,
                        const ChildIo& io = {}, bool searchPath = false);

}  // namespace platform
