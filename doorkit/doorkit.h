// The door kit: everything the door reaches of the BBS host and of the caller's line. The
// door calls these operations and relies only on their stated results.
//
// The output and input drivers are the door's (its markup driver and key reader): the door
// installs them before Startup, and the kit's screen operations, display files and key
// reads go through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/child_process.h"
#include "platform/screen_device.h"
#include "platform/text_page.h"

namespace doorkit {

enum class CallerTerminal { Plain, Ansi, Avatar };

struct CallerInfo {
  std::string Name;    // at most 35 characters
  // The name again when the drop file's format has no handle field; an empty handle field
  // stays empty.
  std::string Handle;
  // Bits per second; 0 when the caller sits at the local console.
  std::uint32_t Speed = 0;
  CallerTerminal Terminal = CallerTerminal::Plain;
  int Node = 1;
  // Minutes left for the call; -1 when the host gave no limit.
  int MinutesLeft = -1;
};

class OutputDriver {
 public:
  virtual ~OutputDriver() = default;
  virtual void Write(std::string_view text) = 0;
  // The text, then CR LF, as one chunk.
  virtual void WriteLine(std::string_view text) = 0;
  virtual void SetForeground(int colour) = 0;
  virtual void SetBackground(int colour) = 0;
  virtual void GoTo(int column, int row) = 0;
  virtual void ClearScreen() = 0;
  virtual void ClearToEndOfLine() = 0;
  virtual std::uint8_t Attribute() const = 0;
  // After a saved screen area is put back: both the current and the last-sent attribute
  // become the saved one, and nothing is sent.
  virtual void RestoreAttribute(std::uint8_t attribute) = 0;
  // After a display file: what it left on the caller's terminal is not known.
  virtual void EndOfDisplayFile() {}
};

class InputDriver {
 public:
  virtual ~InputDriver() = default;
  // Waits for the next key byte (0 then a scan code for an extended key).
  virtual std::uint8_t ReadKey() = 0;
};

void InstallDrivers(OutputDriver& output, InputDriver& input);

// The screen device a call at the local console uses instead of this terminal (tests give
// a headless one). Set before Startup; the kit does not own it.
void UseLocalDevice(platform::ScreenDevice* device);

struct StartupOptions {
  bool ClearScreen = true;
  // Without it a local call keeps its screen in memory and leaves this terminal alone.
  bool LocalTerminal = true;
};

// Set before Startup (givro's --connect): the caller's line is a TCP connection to Address
// (HOST:PORT), which a host that bridges the caller's line itself listens on. The call is
// remote then, and the drop file's line type and descriptor are not used.
void UseHostConnection(std::string address);

// Reads the drop file named by the command line (givro PORT [DROP]), opens the caller's
// connection, arms the exit path and clears the screen. Without a readable drop file, or
// when the host given by UseHostConnection cannot be reached, it prints one line on
// standard error and ends the program with exit code 1.
void Startup(int argc, char** argv, const StartupOptions& options = {});

const CallerInfo& Caller();
// True when the sysop sits at this terminal and there is no caller's line.
bool IsLocalCall();
// The folder of the program file, ending with '/'.
const std::string& DoorDirectory();
// The first command-line parameter, handed to DSZ unchanged.
const std::string& PortArgument();

// Appends one line to the system log; never fails visibly. False when the line could not
// be written; the first such failure, with the path and the reason, goes to the sysop
// (TellSysop).
bool Log(std::string_view text);

// A line for the sysop on standard error ("givro: ..."), written once the exit path has put
// the terminal back; dropped when standard error is the caller's line, where it would show
// on the caller's screen.
void TellSysop(std::string_view line);

// Page 10 blanks the status rows and gives the door the whole screen.
void StatusBarPage(int page);

// The sysop hot-key table, by extended-key scan code.
using HotKeyHandler = void (*)();
HotKeyHandler HotKey(std::uint8_t scan);
void SetHotKey(std::uint8_t scan, HotKeyHandler handler);
// Keeps function keys and the hot-key handlers from redrawing the status rows.
void SetStatusBarFrozen(bool frozen);
// The two handlers the door moves off the arrow keys: a minute more, a minute less.
void AddMinute();
void TakeMinute();

// Screen operations, through the installed output driver.
void SetForeground(int colour);
void SetBackground(int colour);
void ClearScreen();
void ClearToEndOfLine();
void GoTo(int column, int row);
void Write(std::string_view text);
void WriteLine(std::string_view text);

// Through the installed input driver.
std::uint8_t ReadKey();

// Sends the file through the output driver. Nothing is shown when it cannot be opened;
// the result is then the reason ("" when it was shown, and for an empty name).
std::string ShowDisplayFile(const std::string& name, std::string_view stopKeys, bool paging);

// Returns after the time; carrier, time and keys are watched meanwhile.
void Wait(int milliseconds);

// The local screen's cells, cursor and attribute; restoring touches the local screen only.
int SaveScreenArea(int column, int row, int width, int height);
void RestoreScreenArea(int handle);

// Runs the program named by the first word with the other words as its parameters,
// directly, with the caller's connection as its standard input and output, and the door's
// environment; returns how it ended (Error 2 for no words at all).
platform::ChildResult RunProgram(std::string_view commandLine);
// The words of a command line, split at blanks.
std::vector<std::string> CommandWords(std::string_view commandLine);
// The same with the words already apart (the program first), so that a path holding a
// space stays one word.
platform::ChildResult RunProgram(const std::vector<std::string>& words);

// Code page 437 case mapping: a-z and the eight accented pairs.
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);
// Spaces trimmed; '/' appended unless empty or already ending in '/'.
std::string AddSeparator(std::string_view folder);

// The exit path: status rows, the runtime-error line if any, output drained, connection
// released and the terminal restored, then exit with the code.
[[noreturn]] void End(int exitCode);

// What the door's drivers are built on.
// The local screen: in memory for a remote caller, on this terminal for a local call.
platform::TextPage& LocalScreen();
// Sends bytes to the caller; dropped in a local call and after the carrier is gone.
void SendToCaller(std::string_view bytes);
// The next byte from the caller within timeoutMs (0: do not wait), or -1. A lost carrier
// runs the exit path instead of returning.
int ReadCallerByte(int timeoutMs);
// The next local key, not waiting; extended keys with a hot-key handler run it and are not
// returned, and F1 to F10 never are.
bool ReadLocalKey(platform::BiosKey& key);
// The carrier, time-left and inactivity watch; may end the program.
void Watch();
// Called when a key reaches the door, for the inactivity watch.
void NoteKeyActivity();

}  // namespace doorkit
