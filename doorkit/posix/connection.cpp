#include "doorkit/connection.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace doorkit {
namespace {

volatile std::sig_atomic_t Hangup = 0;
volatile std::sig_atomic_t HangupCount = 0;
volatile std::sig_atomic_t HangupSignal = 0;

// The terminal's own settings, kept where a crash handler can reach them.
struct termios SavedTermios;
volatile std::sig_atomic_t RawFd = -1;

void OnHangup(int signal) {
  Hangup = 1;
  HangupSignal = signal;
  HangupCount = HangupCount + 1;
}

void OnCrash(int signal) {
  if (RawFd >= 0) tcsetattr(RawFd, TCSANOW, &SavedTermios);
  std::raise(signal);  // the handler was reset, so the default action follows
}

void RestoreAtExit() {
  if (RawFd >= 0) {
    // Now, not after draining: a caller who stopped reading must not hold the door here.
    tcsetattr(RawFd, TCSANOW, &SavedTermios);
    RawFd = -1;
  }
}

bool IsCarrierError(int err) { return err != EINTR && err != EAGAIN && err != EWOULDBLOCK; }

// An inherited line counts only when it is open here and is a socket or a terminal.
bool IsInheritedLine(int fd) {
  struct stat st {};
  if (fd < 3 || fstat(fd, &st) != 0) return false;
  return S_ISSOCK(st.st_mode) || isatty(fd);
}

bool IsSocketDescriptor(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

bool SameOpenFile(int a, int b) {
  struct stat first {}, second {};
  if (a < 0 || b < 0 || fstat(a, &first) != 0 || fstat(b, &second) != 0) return false;
  if (first.st_dev == second.st_dev && first.st_ino == second.st_ino) return true;
  // Two opens of one terminal are different inodes only on odd file systems; the device
  // number still tells.
  return S_ISCHR(first.st_mode) && S_ISCHR(second.st_mode) && first.st_rdev == second.st_rdev;
}

}  // namespace

void InstallConnectionSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &action, nullptr);
  // No SA_RESTART: a blocked read, write or poll returns, and the kit sees the flag.
  action.sa_handler = OnHangup;
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  action.sa_handler = OnCrash;
  action.sa_flags = SA_RESETHAND;
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    struct sigaction current {};
    // A handler already there (a sanitizer's) keeps its place.
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
      sigaction(signal, &action, nullptr);
  }
}

bool HangupSignalled() { return Hangup != 0; }

void PassHangupOn(int pid, int& passedOn) {
  const int count = HangupCount;
  if (count == passedOn) return;
  passedOn = count;
  kill(pid, HangupSignal);
}

struct Connection::Side {};

Connection::Connection() = default;

Connection::~Connection() { Release(); }

void Connection::OpenStandardIo() {
  Read_ = STDIN_FILENO;
  Write_ = STDOUT_FILENO;
  Owned_ = false;
  if (isatty(STDIN_FILENO)) EnterRawMode(STDIN_FILENO);
}

bool Connection::OpenInherited(int, int number) {
  if (!IsInheritedLine(number)) return false;
  OpenDescriptor(number);
  Socket_ = IsSocketDescriptor(number);
  return true;
}

void Connection::OpenConnected(LineHandle socket) {
  OpenDescriptor(socket);
  Socket_ = true;
}

void Connection::OpenDescriptor(LineHandle line) {
  const int fd = static_cast<int>(line);
  Read_ = Write_ = fd;
  Owned_ = true;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (isatty(fd)) EnterRawMode(fd);
}

bool Connection::SharesStandardError() const {
  return SameOpenFile(STDERR_FILENO, static_cast<int>(Write_)) || SameOpenFile(STDERR_FILENO, static_cast<int>(Read_));
}

void Connection::HandTo(platform::ChildIo& io) const {
  if (IsOpen() && Owned_) io.StdIn = io.StdOut = static_cast<int>(Read_);
}

void Connection::EnterRawMode(LineHandle line) {
  const int fd = static_cast<int>(line);
  struct termios settings {};
  if (tcgetattr(fd, &settings) != 0) return;
  if (RawFd < 0) {
    SavedTermios = settings;
    static bool registered = false;
    if (!registered) std::atexit(RestoreAtExit);
    registered = true;
  }
  cfmakeraw(&settings);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &settings) == 0) RawFd = fd;
}

void Connection::ReapplyRawMode() {
  if (RawFd >= 0) {
    const int fd = RawFd;
    struct termios settings = SavedTermios;
    cfmakeraw(&settings);
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &settings);
  }
}

void Connection::RestoreTerminal() { RestoreAtExit(); }

int Connection::ReadSome(char* buffer, int size, int timeoutMs) {
  struct pollfd waiting {static_cast<int>(Read_), POLLIN, 0};
  const int ready = poll(&waiting, 1, timeoutMs);
  if (ready <= 0) return 0;
  if ((waiting.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return 0;
  const ssize_t n = read(static_cast<int>(Read_), buffer, static_cast<std::size_t>(size));
  if (n > 0) return static_cast<int>(n);
  if (n == 0 || IsCarrierError(errno)) Lost_ = true;
  return 0;
}

void Connection::Pause(int timeoutMs) { poll(nullptr, 0, timeoutMs); }

void Connection::WriteRaw(std::string_view bytes) {
  const int fd = static_cast<int>(Write_);
  while (!bytes.empty() && fd >= 0 && !Lost_) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      // A hang-up signal while the line is full: the caller is gone.
      if (HangupSignalled()) return;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A line the host made non-blocking: the same wait, and the same way out of it.
      struct pollfd waiting {fd, POLLOUT, 0};
      poll(&waiting, 1, 100);
      if (HangupSignalled()) return;
    } else {
      Lost_ = true;
    }
  }
}

void Connection::Drain() {
  const int fd = static_cast<int>(Write_);
  if (fd >= 0 && !Lost_ && isatty(fd)) tcdrain(fd);
}

void Connection::Release() {
  RestoreAtExit();
  if (Owned_ && Read_ >= 0) close(static_cast<int>(Read_));
  Read_ = Write_ = -1;
  Owned_ = false;
  Socket_ = false;
}

}  // namespace doorkit
