/*
 * Sets and removes process environment variables; setting replaces a value already there and
 * returns false on failure.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace platform {

bool Set_Environment(const std::string& name, const std::string& value) {
  return setenv(name.c_str(), value.c_str(), 1) == 0;
}

void Unset_Environment(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace platform
