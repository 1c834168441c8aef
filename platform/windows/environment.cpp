#include "platform/environment.h"

#include <windows.h>

#include <cstdlib>

#include "platform/windows/win32_files.h"

namespace platform {

// The C runtime keeps its own copy for getenv; CreateProcessW hands on the system's.
bool Set_Environment(const std::string& name, const std::string& value) {
  if (SetEnvironmentVariableW(Wide_Path(name).c_str(), Wide_Path(value).c_str()) == 0) return false;
  return _putenv((name + "=" + value).c_str()) == 0;
}

void Unset_Environment(const std::string& name) {
  SetEnvironmentVariableW(Wide_Path(name).c_str(), nullptr);
  _putenv((name + "=").c_str());  // an empty value takes the name out of the runtime's copy
}

}  // namespace platform
