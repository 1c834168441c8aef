/*
 * Takes the door from its command line, drop file and environment to a running state, with the
 * results kept in the one KitState that Kit() hands out. Startup reads the drop file first, since
 * the caller's details decide which line is opened: a host connection, the local screen, an
 * inherited port or socket, or standard input and output. UseHostConnection and UseLocalDevice
 * must be called before Startup to have an effect on it.
 */
#include <cstdio>
#include <cstdlib>

#include "doorkit/doorkit.h"
#include "doorkit/drop_files.h"
#include "doorkit/host_connection.h"
#include "doorkit/kit_state.h"
#include "platform/environment.h"
#include "platform/program_path.h"

namespace doorkit {
namespace {

int IdleSecondsFrom(const char* setting) {
  // Unset, empty, negative or partly numeric text such as "5m" gives 300. "0" stays 0, which Watch
  // takes as no limit, and "100000" is cut to 86400 before the value is narrowed to int.
  if (setting == nullptr || *setting == '\0') return 300;
  char* end = nullptr;
  const long value = std::strtol(setting, &end, 10);
  if (*end != '\0' || value < 0) return 300;
  return value > 86400 ? 86400 : static_cast<int>(value);
}

[[noreturn]] void StartupFailed(const std::string& reason) {
  std::fprintf(stderr, "%s\n", reason.c_str());
  std::fflush(stderr);
  std::exit(1);
}

}  // namespace

KitState& Kit() {
  static KitState state;
  return state;
}

platform::ScreenDevice*& InjectedLocalDevice() {
  static platform::ScreenDevice* device = nullptr;
  return device;
}

// Only the addresses are kept, so both drivers must outlive their use. Until this runs, the output
// operations do nothing and ReadKey ends the door.
void InstallDrivers(OutputDriver& output, InputDriver& input) {
  Kit().Output = &output;
  Kit().Input = &input;
}

void UseLocalDevice(platform::ScreenDevice* device) { InjectedLocalDevice() = device; }

void UseHostConnection(std::string address) { Kit().HostAddress = std::move(address); }

void Startup(int argc, char** argv, const StartupOptions& options) {
  KitState& kit = Kit();
  platform::Init_Program_Path(argc > 0 ? argv[0] : "givro");
  kit.DoorDirectory = platform::Program_Dir();
  // The first argument is the port text and the second the drop file's path; a missing one is
  // passed on as an empty string.
  kit.PortArgument = argc > 1 ? argv[1] : "";

  DropFileResult drop = ReadDropFile(argc > 2 ? argv[2] : "");
  if (!drop.Data) StartupFailed(drop.Error);
  kit.Caller = drop.Data->Caller;
  // A host that waits for the door's connection has a caller on it, whatever the speed.
  kit.Local = drop.Data->Local && kit.HostAddress.empty();
  bool charsetKnown = true;
  const char* charset = std::getenv("GIVRO_CHARSET");
  kit.Charset = CharsetFrom(charset, charsetKnown);
  // AVATAR's arguments are raw bytes and no UTF-8 terminal speaks it: such a caller gets ANSI.
  if (kit.Charset == CallerCharset::Utf8 && kit.Caller.Terminal == CallerTerminal::Avatar)
    kit.Caller.Terminal = CallerTerminal::Ansi;

  bool telnetKnown = true;
  const char* telnet = std::getenv("GIVRO_TELNET");
  const TelnetSetting telnetSetting = TelnetSettingFrom(telnet, telnetKnown);
  bool rawSocket = false;

  // Goes before connecting, because ConnectToHost looks for a hang-up between the addresses it
  // tries.
  InstallConnectionSignals();
  if (!kit.HostAddress.empty()) {
    std::string why;
    const LineHandle socket = ConnectToHost(kit.HostAddress, why);
    if (socket == -1) {
      const std::string failure = "connect to " + kit.HostAddress + " (--connect): " + why;
      // Log can be used this early because the door directory and the caller's node, which make up
      // its path and line, are already set.
      Log("Cannot " + failure);
      StartupFailed("givro: cannot " + failure);
    }
    // Such a host bridges the caller's line itself, telnet included.
    kit.Line.OpenConnected(socket);
  } else if (kit.Local) {
    // An injected device stays its giver's; one opened here is owned by OwnDevice, and Device
    // points at either. Without LocalTerminal it stays null, which ReadCallerByte and Wait allow
    // for.
    kit.Device = options.LocalTerminal ? InjectedLocalDevice() : nullptr;
    if (kit.Device == nullptr && options.LocalTerminal) {
      std::string error;
      kit.OwnDevice = OpenLocalTerminal(error);
      kit.Device = kit.OwnDevice.get();
      if (kit.Device == nullptr) StartupFailed("givro: " + error);
    }
  } else if ((drop.Data->CommType == 1 || drop.Data->CommType == 2) &&
             kit.Line.OpenInherited(drop.Data->CommType, drop.Data->Descriptor)) {
    rawSocket = drop.Data->CommType == 2 && kit.Line.IsSocket();
  } else {
    // Also reached when the inherited handle could not be opened, not just for other comm types.
    kit.Line.OpenStandardIo();
  }
  kit.Line.UseTelnet(!kit.Local && (telnetSetting == TelnetSetting::On ||
                                    (telnetSetting == TelnetSetting::Auto && rawSocket)));
  // The driver sends on the same line, so it speaks what the door speaks there.
  if (kit.Line.SpeaksTelnet()) {
    platform::Set_Environment("DSZ_TELNET", "1");
  } else {
    platform::Unset_Environment("DSZ_TELNET");
  }
  kit.StderrIsCallerLine = !kit.Local && kit.Line.SharesStandardError();

  kit.HotKeys.fill(nullptr);
  kit.HotKeys[72] = AddMinute;
  kit.HotKeys[80] = TakeMinute;
  kit.IdleSeconds = IdleSecondsFrom(std::getenv("GIVRO_IDLE"));
  // Both clocks start here, so time spent connecting is charged neither as minutes nor as
  // idleness.
  kit.MinuteMark = kit.LastKey = Clock::now();

  ArmExitPath();
  // Until this is set, Watch returns at once and ReadCallerByte gives -1, so it follows the line,
  // the clocks and the exit path.
  kit.Started = true;
  if (!telnetKnown) Log("GIVRO_TELNET \"" + std::string(telnet) + "\" is not auto, on or off; auto is used.");
  if (!charsetKnown) Log("GIVRO_CHARSET \"" + std::string(charset) + "\" is not utf-8 or cp437; code page 437 is sent.");
  if (options.ClearScreen) ClearScreen();
}

const CallerInfo& Caller() { return Kit().Caller; }
const std::string& DoorDirectory() { return Kit().DoorDirectory; }
const std::string& PortArgument() { return Kit().PortArgument; }
bool IsLocalCall() { return Kit().Local; }

}  // namespace doorkit
