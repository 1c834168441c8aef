// The process environment that child programs inherit.
#pragma once

#include <string>

namespace platform {

// Sets Name to Value for this program (getenv) and for the programs it starts; false when
// the system refused.
bool Set_Environment(const std::string& name, const std::string& value);
void Unset_Environment(const std::string& name);

}  // namespace platform
