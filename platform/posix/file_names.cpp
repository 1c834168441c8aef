#include "platform/file_names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace platform {

std::string_view Path_Separators() { return "/"; }

std::size_t Root_Length(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

bool Is_Absolute(std::string_view path) { return path.starts_with('/'); }

std::string Existing_Name(std::string_view folder, std::string_view name) {
  const std::string prefix = With_Separator(folder);
  const std::string exact = prefix + std::string(name);
  struct stat st {};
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
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (best.empty() || candidate < std::string_view(best)) best = candidate;
  }
  return best.empty() ? exact : prefix + best;
}

}  // namespace platform
