// The POSIX side of the display file tests.
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_folder.h"

namespace doorkit_test {

std::string Not_A_File(const test_support::TempFolder& folder) {
  const std::string fifo = folder / "fifo";
  if (mkfifo(fifo.c_str(), 0600) != 0) std::abort();
  return fifo;
}

}  // namespace doorkit_test
