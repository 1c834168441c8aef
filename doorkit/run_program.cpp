// Running a program (the transfer protocol) on the caller's line.
#include <string>
#include <vector>

#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"
#include "platform/child_process.h"
#include "platform/dos_error.h"

namespace doorkit {

std::vector<std::string> CommandWords(std::string_view commandLine) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < commandLine.size()) {
    const auto start = commandLine.find_first_not_of(" \t", at);
    if (start == std::string_view::npos) break;
    auto end = commandLine.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = commandLine.size();
    words.emplace_back(commandLine.substr(start, end - start));
    at = end;
  }
  return words;
}

platform::ChildResult RunProgram(std::string_view commandLine) { return RunProgram(CommandWords(commandLine)); }

platform::ChildResult RunProgram(const std::vector<std::string>& words) {
  if (words.empty()) return {platform::DosFileNotFound, 0, false};
  KitState& kit = Kit();
  if (kit.Local && kit.Device != nullptr) kit.Device->Show(kit.Screen);
  kit.Line.Drain();
  // The child gets this terminal as it was; the local screen comes back afterwards.
  const bool reopen = kit.OwnDevice != nullptr;
  if (reopen) {
    kit.Device = nullptr;
    kit.OwnDevice.reset();
  }

  platform::ChildIo io;
  kit.Line.HandTo(io);
  // The child's complaints must not reach the caller's line.
  io.StdErr = platform::ChildIo::Discard;
  // The host's hang-up signals come to the door alone; the transfer must end with them, or
  // the host's SIGKILL comes first and the exit path never runs.
  int passedOn = 0;
  io.WhileWaiting = [&passedOn](int pid) { PassHangupOn(pid, passedOn); };
  const std::vector<std::string> parameters(words.begin() + 1, words.end());
  const platform::ChildResult result = platform::Run_Program(words.front(), parameters, io, true);

  if (reopen) {
    std::string error;
    kit.OwnDevice = OpenLocalTerminal(error);
    kit.Device = kit.OwnDevice.get();
    if (kit.Device == nullptr) End(0);
    kit.Device->Show(kit.Screen);
  }
  kit.Line.ReapplyRawMode();
  kit.CallerKeys.Reset();
  kit.Line.ForgetTelnetState();
  // The transfer took the caller's attention; the idle clock starts afresh.
  NoteKeyActivity();
  return result;
}

}  // namespace doorkit
