#include "platform/terminal_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace platform::terminal_restore {
namespace {

// What a restore does, built whole before it is published so that a signal handler only
// ever reads a finished one.
struct Plan {
  int Fd = -1;
  std::string Bytes;  // the undos of the byte changes, last change first
  bool HaveModes = false;
  termios Modes{};
};

std::atomic<const Plan*> Published{nullptr};
// Every plan stays alive until the list ends, since a handler may still be reading one.
std::vector<std::unique_ptr<Plan>> Plans;
std::vector<std::string> Undos;
int TerminalFd = -1;
bool HaveModes = false;
termios SavedModes{};
bool ExitHookSet = false;

void Write_All(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t written = write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
}

void Publish() {
  auto plan = std::make_unique<Plan>();
  plan->Fd = TerminalFd;
  for (auto it = Undos.rbegin(); it != Undos.rend(); ++it) plan->Bytes += *it;
  plan->HaveModes = HaveModes;
  plan->Modes = SavedModes;
  Published.store(plan.get());
  Plans.push_back(std::move(plan));
}

void At_Exit() { Restore(); }

// Signals.
constexpr int TerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

volatile sig_atomic_t PendingSignal = 0;
volatile sig_atomic_t Resized = 0;
int WakePipe[2] = {-1, -1};
bool Installed = false;
struct sigaction Previous[NSIG];

void Wake() {
  int saved = errno;
  if (WakePipe[1] >= 0) {
    [[maybe_unused]] ssize_t ignored = write(WakePipe[1], "", 1);
  }
  errno = saved;
}

void On_Termination(int signal) {
  if (PendingSignal != 0) {
    Restore();
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    return;
  }
  PendingSignal = signal;
  Wake();
}

void On_Resize(int) {
  Resized = 1;
  Wake();
}

void On_Crash(int signal) {
  Restore();
  // Returning from a fault runs the faulting instruction again, which reaches the earlier
  // action; a raised signal is delivered to it as soon as this handler returns.
  sigaction(signal, &Previous[signal], nullptr);
  raise(signal);
}

void Set_Handler(int signal, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, &Previous[signal]);
}

void Drain_Wake() {
  char buffer[64];
  while (WakePipe[0] >= 0 && read(WakePipe[0], buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

bool Begin(int fd, std::string& error) {
  Restore();
  Undos.clear();
  Plans.clear();
  TerminalFd = fd;
  HaveModes = false;
  if (tcgetattr(fd, &SavedModes) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  HaveModes = true;
  if (!ExitHookSet) {
    std::atexit(At_Exit);
    ExitHookSet = true;
  }
  Publish();
  return true;
}

bool Enter_Raw_Mode(std::string& error) {
  termios raw = SavedModes;
  // Every key reaches the program as it is typed: no echo, no line editing, no signal
  // keys (Ctrl-C is a key here), no flow control, no output processing.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(TerminalFd, TCSADRAIN, &raw) != 0) {
    error = std::string("cannot put the terminal in raw mode: ") + std::strerror(errno);
    return false;
  }
  return true;
}

void Change(std::string_view bytes, std::string_view undo) {
  Write_All(TerminalFd, bytes.data(), bytes.size());
  Undos.emplace_back(undo);
  Publish();
}

void Restore() {
  const Plan* plan = Published.exchange(nullptr);
  if (plan == nullptr) return;
  Write_All(plan->Fd, plan->Bytes.data(), plan->Bytes.size());
  if (plan->HaveModes) tcsetattr(plan->Fd, TCSADRAIN, &plan->Modes);
}

bool Active() { return Published.load() != nullptr; }

void Install_Signals() {
  if (Installed) return;
  if (pipe2(WakePipe, O_CLOEXEC | O_NONBLOCK) != 0) WakePipe[0] = WakePipe[1] = -1;
  PendingSignal = 0;
  Resized = 0;
  for (int signal : TerminationSignals) Set_Handler(signal, On_Termination);
  for (int signal : CrashSignals) Set_Handler(signal, On_Crash);
  Set_Handler(SIGWINCH, On_Resize);
  Installed = true;
}

void Uninstall_Signals() {
  if (!Installed) return;
  for (int signal : TerminationSignals) sigaction(signal, &Previous[signal], nullptr);
  for (int signal : CrashSignals) sigaction(signal, &Previous[signal], nullptr);
  sigaction(SIGWINCH, &Previous[SIGWINCH], nullptr);
  for (int& end : WakePipe) {
    if (end >= 0) close(end);
    end = -1;
  }
  Installed = false;
}

int Take_Signal() {
  Drain_Wake();
  int signal = PendingSignal;
  PendingSignal = 0;
  return signal;
}

bool Take_Resized() {
  Drain_Wake();
  bool resized = Resized != 0;
  Resized = 0;
  return resized;
}

int Wake_Fd() { return WakePipe[0]; }

}  // namespace platform::terminal_restore
