// setenv and unsetenv for the tests on Windows, whose C library has only _putenv_s (which
// changes the process's environment as GetEnvironmentVariable sees it too). On Linux the
// system's own are used.
#pragma once

#include <cstdlib>

#ifdef _WIN32
inline int setenv(const char* name, const char* value, int overwrite) {
  if (overwrite == 0 && std::getenv(name) != nullptr) return 0;
  return _putenv_s(name, value);
}
// An empty value takes the variable away.
inline int unsetenv(const char* name) { return _putenv_s(name, ""); }
#endif
