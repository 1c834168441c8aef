// Bytes for the terminal on standard output, written whole and unchanged: no line-end
// translation, and on a Windows console with its escape sequences understood.
#pragma once

#include <string_view>

namespace platform {

// Gives up quietly when standard output is gone: what it writes is a courtesy.
void Write_Standard_Output(std::string_view bytes);

}  // namespace platform
