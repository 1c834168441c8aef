/*
 * Splits the command line into UTF-8 words and picks the line to the caller. A handle passed in
 * wins over DSZ_HANDLE; with neither, standard input and output serve. A handle number is tried as
 * a socket first, then as a plain handle.
 */
#include "tools/dsz/caller_line.h"

#include "tools/dsz/windows/windows_line.h"  // first: Windows' own headers in their order

#include <shellapi.h>

#include <charconv>

#include "platform/windows/win32_files.h"
#include "tools/dsz/reports.h"

namespace dsz {

std::vector<std::string> Command_Words(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {argv + 1, argv + argc};
  std::vector<std::string> out;
  for (int i = 1; i < count; ++i) out.push_back(platform::Utf8_Path(words[i]));
  LocalFree(words);
  return out;
}

std::unique_ptr<Line> Open_Caller_Line(std::optional<std::uint64_t> handle, std::string& error) {
  if (!handle) {
    const std::string setting = Setting("DSZ_HANDLE");
    if (!setting.empty()) {
      std::uint64_t value = 0;
      const auto [end, failed] = std::from_chars(setting.data(), setting.data() + setting.size(), value);
      // The whole value must be decimal digits: "12x" stops at the x and is refused, as is a
      // number too big for 64 bits.
      if (failed != std::errc() || end != setting.data() + setting.size()) {
        error = "DSZ_HANDLE=" + setting + " is not a handle number";
        return nullptr;
      }
      handle = value;
    }
  }
  if (!handle) return HandleLine::Open(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE), error);
  if (std::unique_ptr<SocketLine> socket = SocketLine::Open(*handle, error)) return socket;
  // No socket and no error text means a handle of another kind; with text, the socket attempt
  // itself failed, and the handle is not tried further.
  if (!error.empty()) return nullptr;
  // No socket: a COM port's handle, or some other the host opened both ways.
  const HANDLE other = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(*handle));
  DWORD flags = 0;
  if (!GetHandleInformation(other, &flags)) {
    error = "the handle " + std::to_string(*handle) + " is not open in dsz (the host must let dsz inherit it)";
    return nullptr;
  }
  return HandleLine::Open(other, other, error);
}

int End_Stopped() { return ConsoleStops::Exit_Code(); }

}  // namespace dsz
