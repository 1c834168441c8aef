#include "manager/configure.h"

namespace manager {

// The path pickers and the colour chooser come with their own change.
void Configure_Ansi_Path() {}
void Configure_Dsz_Path() {}
void Configure_Color() {}

}  // namespace manager
