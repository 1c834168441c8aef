#include "platform/standard_output.h"

#include <windows.h>

namespace platform {

void Write_Standard_Output(std::string_view bytes) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  // A console shows escape sequences as text unless told otherwise; told only for this
  // write, so the console is left as it was found.
  DWORD mode = 0;
  const bool console = GetConsoleMode(out, &mode) != 0;
  if (console) SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) || written == 0) break;
    bytes.remove_prefix(written);
  }
  if (console) SetConsoleMode(out, mode);
}

}  // namespace platform
