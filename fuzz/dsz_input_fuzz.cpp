// The file list and command line dsz is handed: any bytes give a list of names or a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dsz/command_line.h"
#include "tools/dsz/file_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const dsz::FileList list = dsz::Parse_File_List(text);
  if (list.Ok != list.Error.empty()) std::abort();
  for (const std::string& name : list.Files) {
    if (name.empty() || name.find('\n') != std::string::npos || name.find('\0') != std::string::npos) std::abort();
  }

  // The same bytes as words, split at NUL as argv would be.
  std::vector<std::string> words;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\0', start)) != std::string_view::npos; start = end + 1) {
    words.emplace_back(text.substr(start, end - start));
  }
  words.emplace_back(text.substr(start));
  const dsz::CommandLine line = dsz::Parse_Command_Line(words);
  if (line.Ok == line.Items.empty()) std::abort();
  for (const dsz::SendItem& item : line.Items) {
    if (item.Name.empty()) std::abort();
  }
  return 0;
}
