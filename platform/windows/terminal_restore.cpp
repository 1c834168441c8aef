#include "platform/terminal_restore.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/windows/console_restore.h"

namespace platform::terminal_restore {
namespace {

// What Restore puts back, written whole before Armed is set, so that the console event
// thread and the crash filter only ever read a finished one.
struct Saved {
  HANDLE Input = nullptr;
  HANDLE Output = nullptr;
  DWORD InputMode = 0;
  DWORD OutputMode = 0;
  UINT InputCodePage = 0;
  UINT OutputCodePage = 0;
  bool ScreenSwitched = false;
};

Saved State;
std::atomic<bool> Armed{false};
bool ExitHookSet = false;

std::string Win32_Text(const char* what) {
  return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

void At_Exit() { Restore(); }

// The console's events, the POSIX signal numbers they stand for.
constexpr int Interrupt = 2;   // Ctrl+C
constexpr int Terminate = 15;  // Ctrl+Break
constexpr int Hangup = 1;      // the window closed, logoff, shutdown

std::atomic<int> PendingSignal{0};
HANDLE Wake = nullptr;
bool Installed = false;
LPTOP_LEVEL_EXCEPTION_FILTER PreviousFilter = nullptr;
void (*PreviousAbort)(int) = SIG_DFL;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI On_Console_Event(DWORD event) {
  int signal = Hangup;
  if (event == CTRL_C_EVENT) signal = Interrupt;
  if (event == CTRL_BREAK_EVENT) signal = Terminate;
  int earlier = 0;
  if (!PendingSignal.compare_exchange_strong(earlier, signal)) {
    // The program has not taken the first one: it may be stuck, so it ends here.
    Restore();
    ExitProcess(static_cast<UINT>(128 + signal));
  }
  SetEvent(Wake);
  // The system ends the process as soon as this returns from a close, logoff or shutdown:
  // the main thread gets the time the system allows to end the program its own way.
  if (signal == Hangup) Sleep(INFINITE);
  return TRUE;
}

LONG WINAPI On_Crash(EXCEPTION_POINTERS* exception) {
  Restore();
  return PreviousFilter != nullptr ? PreviousFilter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void On_Abort(int signal) {
  Restore();
  std::signal(signal, PreviousAbort);
  std::raise(signal);
}

}  // namespace

bool Begin_Console(HANDLE input, HANDLE output, std::string& error) {
  Restore();
  Saved saved;
  saved.Input = input;
  saved.Output = output;
  if (!GetConsoleMode(input, &saved.InputMode) || !GetConsoleMode(output, &saved.OutputMode)) {
    error = Win32_Text("cannot read the console's modes");
    return false;
  }
  saved.InputCodePage = GetConsoleCP();
  saved.OutputCodePage = GetConsoleOutputCP();
  State = saved;
  if (!ExitHookSet) {
    std::atexit(At_Exit);
    ExitHookSet = true;
  }
  Armed.store(true);
  return true;
}

bool Set_Input_Mode(DWORD mode, std::string& error) {
  if (SetConsoleMode(State.Input, mode)) return true;
  error = Win32_Text("cannot set the console's input mode");
  return false;
}

bool Show_Screen(HANDLE screen, std::string& error) {
  if (!SetConsoleActiveScreenBuffer(screen)) {
    error = Win32_Text("cannot show a screen of its own in the console");
    return false;
  }
  State.ScreenSwitched = true;
  return true;
}

void Restore() {
  if (!Armed.exchange(false)) return;
  if (State.ScreenSwitched) SetConsoleActiveScreenBuffer(State.Output);
  SetConsoleMode(State.Output, State.OutputMode);
  SetConsoleMode(State.Input, State.InputMode);
  if (State.InputCodePage != 0) SetConsoleCP(State.InputCodePage);
  if (State.OutputCodePage != 0) SetConsoleOutputCP(State.OutputCodePage);
}

bool Active() { return Armed.load(); }

void Install_Signals() {
  if (Installed) return;
  if (Wake == nullptr) Wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  PendingSignal = 0;
  SetConsoleCtrlHandler(On_Console_Event, TRUE);
  PreviousFilter = SetUnhandledExceptionFilter(On_Crash);
  PreviousAbort = std::signal(SIGABRT, On_Abort);
  Installed = true;
}

void Uninstall_Signals() {
  if (!Installed) return;
  SetConsoleCtrlHandler(On_Console_Event, FALSE);
  SetUnhandledExceptionFilter(PreviousFilter);
  std::signal(SIGABRT, PreviousAbort == SIG_ERR ? SIG_DFL : PreviousAbort);
  Installed = false;
}

int Take_Signal() {
  if (Wake != nullptr) ResetEvent(Wake);
  return PendingSignal.exchange(0);
}

HANDLE Wake_Event() { return Wake; }

}  // namespace platform::terminal_restore
