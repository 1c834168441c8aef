// The file list and command line dsz is handed: any bytes give a list of names or a reason.
// The same bytes as sz's messages settle each file at most once, in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tools/dsz/command_line.h"
#include "tools/dsz/file_list.h"
#include "tools/dsz/posix/sz_messages.h"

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
  if (line.Ok && (line.Asked == dsz::Request::Send) == line.Items.empty()) std::abort();
  if (!line.Ok && !line.Items.empty()) std::abort();
  for (const dsz::SendItem& item : line.Items) {
    if (item.Name.empty()) std::abort();
  }

  const std::vector<std::string> files = {"/f/a.zip", "/g/a.zip", "b c", "-", "x: y"};
  dsz::SzMessageReader reader(files);
  std::string passed;
  std::vector<dsz::FileOutcome> outcomes = reader.Feed(text.substr(0, size / 2), passed);
  for (const dsz::FileOutcome& o : reader.Feed(text.substr(size / 2), passed)) outcomes.push_back(o);
  for (const dsz::FileOutcome& o : reader.Finish(size % 2 == 0, passed)) outcomes.push_back(o);
  if (passed.size() > size) std::abort();
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    if (outcomes[i].File >= files.size() || (i > 0 && outcomes[i].File <= outcomes[i - 1].File)) std::abort();
  }
  return 0;
}
