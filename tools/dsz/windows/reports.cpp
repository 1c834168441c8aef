#include "tools/dsz/reports.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tools/dsz/windows/wide_text.h"

namespace dsz {

// The process's own environment, in UTF-8 as every path in dsz is.
std::string Setting(const char* name) {
  const wchar_t* value = _wgetenv(Wide_Text(name).c_str());
  return value != nullptr ? Utf8_Text(value) : "";
}

int Open_Messages_File(const std::string& path) {
  return _wopen(Wide_Text(path).c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

}  // namespace dsz
