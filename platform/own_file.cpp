/*
 * Builds a per-process file name and prepares a claim, leaving creation and locking to
 * Claim_Unique.
 */
#include "platform/own_file.h"

#include <unistd.h>

#include <algorithm>

#include "platform/file_faults.h"
#include "platform/file_names.h"

namespace platform {

std::string Own_File_Name(std::string_view prefix, int node, std::string_view suffix) {
  std::string name(prefix);
  name += std::to_string(node);
  name += '-';
  name += std::to_string(getpid());
  name += suffix;
  return name;
}

int OwnFile::Claim(const std::string& path) {
  // One object guards one file, so an earlier claim goes first, even if this one then fails.
  Remove();
  if (const int error = Check_File_Fault(FileStep::Create, path)) return error;
  const std::string folder = Folder_Part(path);
  const std::string_view name = std::string_view(path).substr(folder.size());
  // Without a dot rfind gives npos, which min turns into an empty suffix.
  const std::size_t dot = std::min(name.rfind('.'), name.size());
  return Claim_Unique(folder, name.substr(0, dot), name.substr(dot));
}

}  // namespace platform
