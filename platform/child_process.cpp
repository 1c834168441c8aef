#include "platform/child_process.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/program_path.h"

namespace platform {
namespace {

// Puts From on Target in the child; a descriptor already in place only loses close-on-exec.
bool Place_Descriptor(int from, int target) {
  if (from < 0) return true;
  if (from == target) return fcntl(target, F_SETFD, 0) == 0;
  return dup2(from, target) == target;
}

}  // namespace

ChildResult Run_Program(const std::string& program, const std::vector<std::string>& args,
                        const ChildIo& io, bool searchPath) {
  ChildResult result;
  std::string path = program;
  if (searchPath && program.find('/') == std::string::npos) {
    path = Find_On_Path(program);
    if (path.empty()) {
      result.Error = DosFileNotFound;
      return result;
    }
  }

  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec closes it empty.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result.Error = Dos_Error_From_Errno(errno);
    return result;
  }

  const pid_t pid = fork();
  if (pid < 0) {
    result.Error = Dos_Error_From_Errno(errno);
    ::close(report[0]);
    ::close(report[1]);
    return result;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    int err = 0;
    if (!Place_Descriptor(io.StdIn, 0) || !Place_Descriptor(io.StdOut, 1) || !Place_Descriptor(io.StdErr, 2)) {
      err = errno;
    } else {
      execv(path.c_str(), argv.data());
      err = errno;
    }
    [[maybe_unused]] const ssize_t ignored = write(report[1], &err, sizeof err);
    _exit(127);
  }

  ::close(report[1]);
  int childErr = 0;
  ssize_t n;
  do {
    n = read(report[0], &childErr, sizeof childErr);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);

  int status = 0;
  for (;;) {
    if (io.WhileWaiting) io.WhileWaiting(static_cast<int>(pid));
    const pid_t done = waitpid(pid, &status, io.WhileWaiting ? WNOHANG : 0);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) {
      result.Error = Dos_Error_From_Errno(errno);
      return result;
    }
    // A signal cuts the pause short, so the watcher sees it at once.
    if (done == 0) {
      struct timespec pause {0, 50 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  }
  if (n == static_cast<ssize_t>(sizeof childErr)) {
    result.Error = Dos_Error_For_Path(childErr, path.c_str());
    return result;
  }
  if (WIFSIGNALED(status)) {
    result.Signaled = true;
    result.ExitCode = 128 + WTERMSIG(status);
  } else {
    result.ExitCode = WEXITSTATUS(status);
  }
  return result;
}

}  // namespace platform
