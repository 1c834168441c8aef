#include "doorkit/connection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>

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

}  // namespace

TelnetSetting TelnetSettingFrom(const char* value, bool& known) {
  known = true;
  if (value == nullptr || *value == '\0' || std::strcmp(value, "auto") == 0) return TelnetSetting::Auto;
  if (std::strcmp(value, "on") == 0) return TelnetSetting::On;
  if (std::strcmp(value, "off") == 0) return TelnetSetting::Off;
  known = false;
  return TelnetSetting::Auto;
}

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

Connection::~Connection() { Release(); }

void Connection::OpenStandardIo() {
  ReadFd_ = STDIN_FILENO;
  WriteFd_ = STDOUT_FILENO;
  Owned_ = false;
  if (isatty(ReadFd_)) EnterRawMode(ReadFd_);
}

void Connection::OpenDescriptor(int fd) {
  ReadFd_ = WriteFd_ = fd;
  Owned_ = true;
  fcntl(fd, F_SETFD, FD_CLOEXEC);
  if (isatty(fd)) EnterRawMode(fd);
}

void Connection::EnterRawMode(int fd) {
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

int Connection::ReadByte(int timeoutMs) {
  if (PendingAt_ >= Pending_.size()) {
    Pending_.clear();
    PendingAt_ = 0;
    // A read that held telnet commands alone brings no byte: the wait goes on for its time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    int wait = timeoutMs;
    while (TakeIn(wait) && Pending_.empty()) {
      if (timeoutMs > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        wait = static_cast<int>(std::max<long long>(left.count(), 0));
      }
    }
    if (Pending_.empty()) return -1;
  }
  return static_cast<unsigned char>(Pending_[PendingAt_++]);
}

bool Connection::TakeIn(int timeoutMs) {
  // Enough for any burst of keys; beyond it the caller's bytes wait in the line.
  constexpr std::size_t Limit = 4096;
  if (ReadFd_ < 0 || Lost_) return false;
  if (Pending_.size() - PendingAt_ >= Limit) {
    poll(nullptr, 0, timeoutMs);
    return false;
  }
  struct pollfd waiting {ReadFd_, POLLIN, 0};
  const int ready = poll(&waiting, 1, timeoutMs);
  if (ready <= 0) return false;
  if ((waiting.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) == 0) return false;
  char buffer[512];
  const ssize_t n = read(ReadFd_, buffer, sizeof buffer);
  if (n > 0) {
    if (PendingAt_ > 0) {
      Pending_.erase(0, PendingAt_);
      PendingAt_ = 0;
    }
    const std::string_view got(buffer, static_cast<std::size_t>(n));
    if (Telnet_) {
      std::string replies;
      Decoder_.Feed(got, Pending_, replies);
      WriteRaw(replies);
    } else {
      Pending_.append(got);
    }
    return true;
  }
  if (n == 0 || IsCarrierError(errno)) Lost_ = true;
  return false;
}

void Connection::Write(std::string_view bytes) {
  if (!Telnet_) {
    WriteRaw(bytes);
    return;
  }
  Encoded_.clear();
  platform::Telnet_Encode(bytes, Encoded_);
  WriteRaw(Encoded_);
}

void Connection::WriteRaw(std::string_view bytes) {
  while (!bytes.empty() && WriteFd_ >= 0 && !Lost_) {
    const ssize_t n = write(WriteFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      // A hang-up signal while the line is full: the caller is gone.
      if (HangupSignalled()) return;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A line the host made non-blocking: the same wait, and the same way out of it.
      struct pollfd waiting {WriteFd_, POLLOUT, 0};
      poll(&waiting, 1, 100);
      if (HangupSignalled()) return;
    } else {
      Lost_ = true;
    }
  }
}

void Connection::Drain() {
  if (WriteFd_ >= 0 && !Lost_ && isatty(WriteFd_)) tcdrain(WriteFd_);
}

void Connection::Release() {
  RestoreAtExit();
  if (Owned_ && ReadFd_ >= 0) close(ReadFd_);
  ReadFd_ = WriteFd_ = -1;
  Owned_ = false;
}

}  // namespace doorkit
