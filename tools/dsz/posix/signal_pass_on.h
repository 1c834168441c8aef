// The signals a host or a sysop ends a driver with: while a child of dsz works on the
// caller's line, it gets each one dsz gets, so that it never goes on there after the door
// has taken the line back.
#pragma once

#include <csignal>
#include <sys/types.h>

namespace dsz {

inline constexpr int PassedSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
sigset_t Passed_Signals();

// Made just before the fork. The passed signals wait until the child is known, so that
// none is lost in between: the child takes its mask back with Restore_Mask, the parent
// calls Pass_To, or Restore_Mask when the fork failed.
class SignalPassOn {
 public:
  SignalPassOn();
  SignalPassOn(const SignalPassOn&) = delete;
  SignalPassOn& operator=(const SignalPassOn&) = delete;

  void Restore_Mask() const;
  // From now on each passed signal goes on to Child; one that came meanwhile arrives, and
  // goes on, as the mask is restored here.
  void Pass_To(pid_t child);
  // Once the child has been waited for.
  void Child_Ended();

 private:
  sigset_t OldMask_{};
};

// For dsz working on the line itself, with no child: from now on the passed signals only
// set what Passed_Signal and Hung_Up tell, and stay blocked but while a wait takes them
// with the mask returned, the one in force before.
sigset_t Catch_Passed_Signals();

// The last passed signal that came, 0 for none; and whether a SIGHUP was among them.
int Passed_Signal();
bool Hung_Up();

// Ends dsz by Signal as the host sent it; for a signal that would leave a core dump of dsz,
// returns 128 plus its number for an exit instead.
int End_By(int signal);

}  // namespace dsz
