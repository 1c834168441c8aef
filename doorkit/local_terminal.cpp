// The terminal back end for a call at the local console.
#include "doorkit/kit_state.h"

namespace doorkit {

std::unique_ptr<platform::ScreenDevice> OpenLocalTerminal() { return nullptr; }

}  // namespace doorkit
