// The Windows side of the display file tests.
#include <string>

#include "tests/support/temp_folder.h"

namespace doorkit_test {

// A reserved name opens its device in every folder.
std::string Not_A_File(const test_support::TempFolder& folder) { return folder / "NUL"; }

}  // namespace doorkit_test
