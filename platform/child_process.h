// Running a child program directly, with the arguments as given and no shell, so that
// nothing in an argument is ever interpreted.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

struct ChildIo {
  // Descriptors the child gets as 0, 1 and 2; -1 keeps the parent's, Discard the null device.
  static constexpr int Discard = -2;
  int StdIn = -1;
  int StdOut = -1;
  int StdErr = -1;
  // Windows: a handle (the caller's socket or COM port) that the child inherits, alone of
  // the parent's handles besides the standard ones; 0 for none. Not used elsewhere.
  std::uint64_t LineHandle = 0;
  // Called with the child's process id while the parent waits for it: at least every 50 ms
  // and at once after a signal, so that a hang-up the parent gets can be passed on.
  std::function<void(int pid)> WhileWaiting = nullptr;
};

struct ChildResult {
  int Error = 0;       // 0 when the program ran; else a DOS error number (2: not found)
  int ExitCode = 0;    // the child's exit code; 128 + N when signal N ended it
  bool Signaled = false;
};

// Why Run_Program could not start Program, found as it finds it: "" when Program is an
// executable regular file (on Windows a program, not a batch file, which needs a shell),
// else the reason ("No such file or directory", "Permission denied", "not found on PATH",
// ...). Checked before a caller is promised a transfer.
std::string Why_Not_Runnable(const std::string& program, bool searchPath = false);

// Runs Program (a path; with SearchPath, a bare name is looked up on PATH, on Windows with
// PATHEXT's extensions) with Args as argv[1..], waits for it and returns how it ended.
ChildResult Run_Program(const std::string& program, const std::vector<std::string>& args,
                        const ChildIo& io = {}, bool searchPath = false);

}  // namespace platform
