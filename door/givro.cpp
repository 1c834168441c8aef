// givro, the door: the terminal layer goes into the kit, then the call runs.
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "door/door_main.h"
#include "door/logon_notice.h"
#include "door/terminal/key_reader.h"
#include "door/terminal/markup_driver.h"
#include "doorkit/doorkit.h"
#include "doorkit/host_connection.h"

#ifndef GIVRO_VERSION
#define GIVRO_VERSION "unknown"
#endif

namespace {

const char* const Usage =
    "Usage: givro PORT [DROP] [--connect HOST:PORT]\n"
    "       givro --notice PORT [DROP] [--connect HOST:PORT]\n"
    "       givro -h | --help | --version\n"
    "\n"
    "The GIVRO door, started by the BBS for one caller: offers the files the sysop queued\n"
    "for the caller in GIVRO.DAT, lets the caller tag them and sends the tagged ones through\n"
    "the protocol driver named in GIVRO.CFG. Both files are taken from the door folder, the\n"
    "folder of the givro the door was started as.\n"
    "\n"
    "PORT is handed to the protocol driver unchanged. DROP is the drop file or the folder\n"
    "holding one; without it, the current folder.\n"
    "\n"
    "--connect HOST:PORT: the caller's line is a TCP connection the door makes to HOST:PORT,\n"
    "for a host that bridges the caller's line itself and waits there for the door. The drop\n"
    "file still gives the caller; its line type and descriptor are not used, and telnet is\n"
    "off unless GIVRO_TELNET=on.\n"
    "\n"
    "--notice: for the host's logon sequence. When files wait for the caller, writes\n"
    "\"You have N file(s) waiting for you.\" to them in the door's text colour and ends at\n"
    "once; with none it writes nothing.\n"
    "\n"
    "A system log that cannot be written does not stop the call; standard error names it\n"
    "when the call ends.\n"
    "\n"
    "Exit status: 0 on every ordinary end of a call, 1 without a readable drop file, a\n"
    "host that --connect cannot reach or, for a local call, a terminal, and when GIVRO.CFG\n"
    "or GIVRO.DAT cannot be used (the file and the reason go to standard error); 2 without\n"
    "PORT or for an unknown option; N after \"Runtime error N\".\n";

constexpr int ExitUsage = 2;

// A first argument that starts with "-" is an option, unless a number follows (a port is
// handed on as it is). Returns the exit code when the command line was an option or lacks
// the port, else -1.
int Answered_Option(int argc, char** argv) {
  // A host always passes the port; without it givro was started by hand.
  if (argc < 2 || (argc == 2 && std::strcmp(argv[1], "--notice") == 0)) {
    std::fprintf(stderr, "givro: PORT is missing\n\n%s", Usage);
    return ExitUsage;
  }
  const std::string_view first = argv[1];
  if (first.size() < 2 || first[0] != '-' || (first[1] >= '0' && first[1] <= '9')) return -1;
  if (first == "--notice") return -1;
  if (argc == 2 && (first == "-h" || first == "--help")) {
    std::fputs(Usage, stdout);
    return 0;
  }
  if (argc == 2 && first == "--version") {
    std::printf("givro %s\n", GIVRO_VERSION);
    return 0;
  }
  std::fprintf(stderr, "givro: unknown option '%s'\n\n%s", argv[1], Usage);
  return ExitUsage;
}

// The markup driver speaks the caller's terminal language, which is known only once the
// kit has read the drop file; the kit writes nothing before that, so the driver is made at
// the first output.
class CallerOutput : public doorkit::OutputDriver {
 public:
  void Write(std::string_view text) override { Driver().Write(text); }
  void WriteLine(std::string_view text) override { Driver().WriteLine(text); }
  void SetForeground(int colour) override { Driver().SetForeground(colour); }
  void SetBackground(int colour) override { Driver().SetBackground(colour); }
  void GoTo(int column, int row) override { Driver().GoTo(column, row); }
  void ClearScreen() override { Driver().ClearScreen(); }
  void ClearToEndOfLine() override { Driver().ClearToEndOfLine(); }
  std::uint8_t Attribute() const override { return Driver_ ? Driver_->Attribute() : 7; }
  void RestoreAttribute(std::uint8_t attribute) override { Driver().RestoreAttribute(attribute); }
  void EndOfDisplayFile() override { Driver().EndOfDisplayFile(); }

 private:
  door::MarkupDriver& Driver() {
    if (!Driver_) {
      std::function<void(std::string_view)> send;
      if (!doorkit::IsLocalCall()) send = [](std::string_view bytes) { doorkit::SendToCaller(bytes); };
      Driver_.emplace(doorkit::LocalScreen(), doorkit::Caller().Terminal, std::move(send));
      Driver_->SetAfterChunk([] { doorkit::Watch(); });
    }
    return *Driver_;
  }

  std::optional<door::MarkupDriver> Driver_;
};

class KitKeySources : public door::KeySources {
 public:
  bool LocalKey(platform::BiosKey& key) override { return doorkit::ReadLocalKey(key); }
  int CallerByte(int timeoutMs) override { return doorkit::ReadCallerByte(timeoutMs); }
  void Watch() override { doorkit::Watch(); }
};

}  // namespace

int main(int argc, char** argv) {
  std::string hostAddress;
  if (!doorkit::TakeConnectOption(argc, argv, hostAddress)) {
    std::fprintf(stderr, "givro: --connect takes one HOST:PORT\n\n%s", Usage);
    return ExitUsage;
  }
  if (const int code = Answered_Option(argc, argv); code >= 0) return code;
  if (!hostAddress.empty()) doorkit::UseHostConnection(hostAddress);
  if (argc > 1 && std::strcmp(argv[1], "--notice") == 0) {
    // The rest is the door's own command line, with the program's name in front.
    argv[1] = argv[0];
    door::RunLogonNotice(argc - 1, argv + 1);
  }
  static CallerOutput output;
  static KitKeySources sources;
  static door::KeyReader keys(sources);
  doorkit::InstallDrivers(output, keys);
  door::RunDoor(argc, argv);
}
