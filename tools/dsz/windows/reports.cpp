#include "tools/dsz/reports.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/windows/win32_files.h"

namespace dsz {

// The process's own environment, in UTF-8 as every path in dsz is.
std::string Setting(const char* name) {
  const wchar_t* value = _wgetenv(platform::Wide_Path(name).c_str());
  return value != nullptr ? platform::Utf8_Path(value) : "";
}

int Open_Messages_File(const std::string& path) {
  return _wopen(platform::Wide_Path(path).c_str(), _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY | _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
}

}  // namespace dsz
