// What the kit's operations share while the door runs. Inside the kit only.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "doorkit/caller_charset.h"
#include "doorkit/connection.h"
#include "doorkit/doorkit.h"
#include "platform/screen_device.h"
#include "platform/text_page.h"

namespace doorkit {

using Clock = std::chrono::steady_clock;

struct SavedArea {
  int Column = 1, Row = 1, Width = 0, Height = 0;
  std::vector<platform::TextCell> Cells;
  int CursorColumn = 1, CursorRow = 1;
  std::uint8_t Attribute = 7;
};

struct KitState {
  CallerInfo Caller;
  std::string DoorDirectory;
  std::string PortArgument;
  std::string HostAddress;  // --connect's HOST:PORT; empty without
  bool Started = false;
  bool Local = false;

  OutputDriver* Output = nullptr;
  InputDriver* Input = nullptr;

  platform::TextPage Screen{25};
  // The local terminal in a local call; the one given by UseLocalDevice, or our own.
  platform::ScreenDevice* Device = nullptr;
  std::unique_ptr<platform::ScreenDevice> OwnDevice;
  Connection Line;
  CallerCharset Charset = CallerCharset::Cp437;
  Utf8KeyDecoder CallerKeys;

  std::array<HotKeyHandler, 256> HotKeys{};
  bool StatusBarFrozen = false;
  int StatusBarPage = 0;

  Clock::time_point MinuteMark{};
  Clock::time_point LastKey{};
  int IdleSeconds = 300;

  std::vector<std::unique_ptr<SavedArea>> SavedAreas;
  bool Ending = false;

  bool LogFailureTold = false;  // the sysop hears only of the first failure to write the log
  std::vector<std::string> SysopLines;
  // Standard error leads to the caller (the host gave the door one terminal or socket for
  // all three): nothing of ours may go there.
  bool StderrIsCallerLine = false;
};

KitState& Kit();

// The screen device handed to a local call before Startup; null for the terminal.
platform::ScreenDevice*& InjectedLocalDevice();
// The terminal back end for a local call; null with a sentence in error when there is none.
std::unique_ptr<platform::ScreenDevice> OpenLocalTerminal(std::string& error);

// "Runtime error N at 0000:SSSS within door, back to the BBS."
std::string RuntimeErrorLine(int code, std::uint16_t site);

// Carrier lost: logged, then the exit path.
[[noreturn]] void EndForCarrierLoss();
// The exit path's steps short of exiting; runs once.
void RunExitPath();
// The fatal-stop hook and the end-of-program run of the exit path.
void ArmExitPath();

}  // namespace doorkit
