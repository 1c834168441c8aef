#include "platform/child_process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/dos_error.h"
#include "platform/posix/child_exit_watch.h"
#include "platform/program_path.h"

namespace platform {
namespace {

// WhileWaiting's promise: called at least this often while the child runs.
constexpr int WatchIntervalMs = 50;

volatile std::sig_atomic_t SignalPipeWrite = -1;
bool SignalPipeForced = false;

void On_Child_Ended(int) {
  const int saved = errno;
  const int fd = SignalPipeWrite;
  if (fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);  // a full pipe has woken the wait already
  }
  errno = saved;
}

int Open_Pidfd(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));  // always close-on-exec
#else
  (void)pid;
  errno = ENOSYS;
  return -1;
#endif
}

// Older kernels have no pidfd_open, and some sandboxes refuse it.
bool Pidfds_Work() {
  static const bool work = [] {
    const int fd = Open_Pidfd(getpid());
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }();
  return work && !SignalPipeForced;
}

// Puts From on Target in the child; a descriptor already in place only loses close-on-exec.
bool Place_Descriptor(int from, int target, int discard) {
  if (from == ChildIo::Discard) from = discard;
  if (from < 0) return true;
  if (from == target) return fcntl(target, F_SETFD, 0) == 0;
  return dup2(from, target) == target;
}

}  // namespace

void Use_Child_Signal_Pipe_For_Test(bool use) { SignalPipeForced = use; }

ChildExitWatch::ChildExitWatch() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (Pidfds_Work()) {
    // Children of a process that ignores SIGCHLD are reaped unseen; a host may hand that down.
    if (sigaction(SIGCHLD, nullptr, &OldAction_) == 0 &&
        (OldAction_.sa_handler == SIG_IGN || (OldAction_.sa_flags & SA_NOCLDWAIT) != 0)) {
      action.sa_handler = SIG_DFL;
      Restore_ = sigaction(SIGCHLD, &action, nullptr) == 0;
    }
    return;
  }
  if (SignalPipeWrite >= 0) return;  // the pipe is another wait's; this one sleeps in slices
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  SignalPipeWrite = fds[1];
  action.sa_handler = On_Child_Ended;
  action.sa_flags = SA_NOCLDSTOP | SA_RESTART;
  if (sigaction(SIGCHLD, &action, &OldAction_) != 0) {
    SignalPipeWrite = -1;
    ::close(fds[0]);
    ::close(fds[1]);
    return;
  }
  Restore_ = true;
  Fd_ = fds[0];
  Pipe_ = true;
}

ChildExitWatch::~ChildExitWatch() {
  if (Restore_) sigaction(SIGCHLD, &OldAction_, nullptr);
  if (Pipe_) {
    const int writeEnd = SignalPipeWrite;
    SignalPipeWrite = -1;
    ::close(writeEnd);
  }
  if (Fd_ >= 0) ::close(Fd_);
}

void ChildExitWatch::Watch(pid_t pid) {
  if (!Pipe_ && Fd_ < 0 && Pidfds_Work()) Fd_ = Open_Pidfd(pid);
}

bool ChildExitWatch::Wait(int timeoutMs) {
  if (Fd_ < 0) {
    struct timespec pause {timeoutMs / 1000, (timeoutMs % 1000) * 1000L * 1000L};
    nanosleep(&pause, nullptr);  // a signal cuts it short
    return false;
  }
  struct pollfd watched {Fd_, POLLIN, 0};
  int ready = poll(&watched, 1, timeoutMs);
  // The signal that cut the poll short may be the very SIGCHLD the pipe tells of.
  if (ready < 0 && errno == EINTR) ready = poll(&watched, 1, 0);
  if (ready <= 0) return false;
  if (Pipe_) {
    char bytes[64];
    while (read(Fd_, bytes, sizeof bytes) > 0) {
    }
  }
  return true;
}

std::string Why_Not_Runnable(const std::string& program, bool searchPath) {
  if (program.empty()) return "no program named";
  std::string path = program;
  if (searchPath && program.find('/') == std::string::npos) {
    path = Find_On_Path(program);
    if (path.empty()) return "not found on PATH";
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (access(path.c_str(), X_OK) != 0) return std::strerror(errno);
  return {};
}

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

  const bool discards = io.StdIn == ChildIo::Discard || io.StdOut == ChildIo::Discard || io.StdErr == ChildIo::Discard;
  const int nullDevice = discards ? open("/dev/null", O_RDWR | O_CLOEXEC) : -1;
  ChildExitWatch exitWatch;
  const pid_t pid = fork();
  if (pid < 0) {
    result.Error = Dos_Error_From_Errno(errno);
    ::close(report[0]);
    ::close(report[1]);
    if (nullDevice >= 0) ::close(nullDevice);
    return result;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    int err = 0;
    if (!Place_Descriptor(io.StdIn, 0, nullDevice) || !Place_Descriptor(io.StdOut, 1, nullDevice) ||
        !Place_Descriptor(io.StdErr, 2, nullDevice)) {
      err = errno;
    } else {
      execv(path.c_str(), argv.data());
      err = errno;
    }
    [[maybe_unused]] const ssize_t ignored = write(report[1], &err, sizeof err);
    _exit(127);
  }

  exitWatch.Watch(pid);
  ::close(report[1]);
  if (nullDevice >= 0) ::close(nullDevice);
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
    // The child's end or a signal cuts the pause short, so both are seen at once.
    if (done == 0) exitWatch.Wait(WatchIntervalMs);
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
