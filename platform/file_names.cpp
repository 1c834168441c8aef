/*
 * Splits and joins folder paths and finds an existing file whose name may differ in letter case.
 * The lookup tries the exact name first and scans the folder only when that is absent; if the scan
 * finds nothing, the exact path comes back, so a result does not prove that the file exists.
 */
#include "platform/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace platform {

std::string Folder_Part(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string With_Separator(std::string_view folder) {
  std::string result(folder);
  if (!result.empty() && result.back() != '/') result += '/';
  return result;
}

bool Same_Name_Ignoring_Case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Ascii_Upper(a[i]) != Ascii_Upper(b[i])) return false;
  return true;
}

std::string Existing_Name(std::string_view folder, std::string_view name) {
  const std::string prefix = With_Separator(folder);
  const std::string exact = prefix + std::string(name);
  struct stat st {};
  // With lstat a folder or a dangling link of the exact name also counts as found.
  if (lstat(exact.c_str(), &st) == 0) return exact;

  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(prefix.empty() ? "." : prefix.c_str()), closedir);
  if (!dir) return exact;
  // Of several case variants the first in byte order wins, so the choice never depends on
  // the order the folder happens to list them in.
  std::string best;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view candidate(entry->d_name);
    if (!Same_Name_Ignoring_Case(candidate, name)) continue;
    const std::string path = prefix + std::string(candidate);
    // Here stat follows links, so a link to a regular file qualifies and a dangling one is
    // skipped.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (best.empty() || candidate < std::string_view(best)) best = candidate;
  }
  return best.empty() ? exact : prefix + best;
}

}  // namespace platform
