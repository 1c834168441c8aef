#include "platform/environment.h"

#include <windows.h>

#include <cstdlib>

namespace platform {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

}  // namespace

// The C runtime keeps its own copy for getenv; CreateProcessW hands on the system's.
bool Set_Environment(const std::string& name, const std::string& value) {
  if (SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str()) == 0) return false;
  return _putenv((name + "=" + value).c_str()) == 0;
}

void Unset_Environment(const std::string& name) {
  SetEnvironmentVariableW(Wide(name).c_str(), nullptr);
  _putenv((name + "=").c_str());  // an empty value takes the name out of the runtime's copy
}

}  // namespace platform
