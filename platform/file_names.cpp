/*
 * Splits, joins and compares names as plain text, without looking at the disk.
 */
#include "platform/file_names.h"

namespace platform {

std::string Folder_Part(std::string_view path) {
  const auto separator = path.find_last_of(Path_Separators());
  return separator == std::string_view::npos ? std::string() : std::string(path.substr(0, separator + 1));
}

std::string With_Separator(std::string_view folder) {
  std::string result(folder);
  // An empty folder stays empty: a separator added to it would turn a relative name into one at
  // the root.
  if (!result.empty() && !Is_Separator(result.back())) result += Path_Separator();
  return result;
}

bool Same_Name_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Ascii_Upper(a[i]) != Ascii_Upper(b[i])) return false;
  return true;
}

}  // namespace platform
