/*
 * Keeps what the host's signals said in process-wide state that the handler Pass_On updates. With
 * a child, SignalPassOn blocks them around the fork and Pass_To lets them through; without one,
 * Catch_Passed_Signals leaves them blocked for the line's wait.
 */
#include "tools/dsz/posix/signal_pass_on.h"

#include <csignal>

namespace dsz {
namespace {

volatile sig_atomic_t ChildPid = 0;
volatile sig_atomic_t Received = 0;
volatile sig_atomic_t HungUp = 0;

extern "C" void Pass_On(int signal) {
  Received = signal;
  // Kept apart because Received holds only the latest: after SIGHUP and then SIGTERM, the hang-up
  // is still known.
  if (signal == SIGHUP) HungUp = 1;
  if (ChildPid > 0) kill(static_cast<pid_t>(ChildPid), signal);
}

void Install_Pass_On() {
  struct sigaction action {};
  action.sa_handler = Pass_On;
  sigemptyset(&action.sa_mask);
  for (const int signal : PassedSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

sigset_t Passed_Signals() {
  sigset_t passed;
  sigemptyset(&passed);
  for (const int signal : PassedSignals) sigaddset(&passed, signal);
  return passed;
}

SignalPassOn::SignalPassOn() {
  const sigset_t passed = Passed_Signals();
  sigprocmask(SIG_BLOCK, &passed, &OldMask_);
}

void SignalPassOn::Restore_Mask() const { sigprocmask(SIG_SETMASK, &OldMask_, nullptr); }

void SignalPassOn::Pass_To(pid_t child) {
  Install_Pass_On();
  // Set before the mask is lifted, so that a signal held since the constructor finds its child.
  ChildPid = child;
  Restore_Mask();
}

void SignalPassOn::Child_Ended() { ChildPid = 0; }

sigset_t Catch_Passed_Signals() {
  const sigset_t passed = Passed_Signals();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &passed, &before);
  Install_Pass_On();
  return before;
}

int Passed_Signal() { return Received; }

bool Hung_Up() { return HungUp != 0; }

int End_By(int signal) {
  switch (signal) {
    case SIGHUP:
    case SIGINT:
    case SIGTERM:
    case SIGPIPE:
    case SIGKILL:
    case SIGALRM:
    case SIGUSR1:
    case SIGUSR2: {
      std::signal(signal, SIG_DFL);
      sigset_t unblock;
      sigemptyset(&unblock);
      sigaddset(&unblock, signal);
      // A blocked signal would only stay pending after raise, and dsz would not end by it.
      sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
      raise(signal);
      break;
    }
    default:
      break;
  }
  // SIGQUIT, for example, comes here and gives 128 + 3 = 131.
  return 128 + signal;
}

}  // namespace dsz
