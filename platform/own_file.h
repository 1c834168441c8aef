// Files that belong to one running process (a door's file list, its transfer log): a name no
// other process uses, and an open-file lock held from creation to removal, so that a sweep
// can tell a live process's file from what a crashed one left behind.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Prefix, the node, '-', this process's id, Suffix: "FILES" 3 ".LST" gives FILES3-4711.LST.
std::string Own_File_Name(std::string_view prefix, int node, std::string_view suffix);

class OwnFile {
 public:
  OwnFile() = default;
  ~OwnFile() { Remove(); }
  OwnFile(const OwnFile&) = delete;
  OwnFile& operator=(const OwnFile&) = delete;

  // Creates a new file named Path and locks it; 0 or a DOS error number. When the name is
  // taken (a file or a link: someone else's), a random tag before its extension makes
  // another, so Path() may differ from Path.
  int Claim(const std::string& path);
  // Deletes the file and lets the lock go; 0, or the DOS error of the delete. Nothing is
  // done, and 0 returned, when nothing is claimed.
  int Remove();

  bool Claimed() const { return Fd_ >= 0; }
  const std::string& Path() const { return Path_; }

 private:
  // Each system's way to make the file and guard it: Claim without the name's splitting.
  int Claim_Unique(const std::string& folder, std::string_view stem, std::string_view suffix);

  int Fd_ = -1;
  std::string Path_;
};

// Deletes the files in Folder named Prefix...Suffix that no process holds locked and that
// were last changed more than MinimumAgeSeconds ago (a file between its creation and its
// lock is young), and every symbolic link so named, which no process of ours makes; returns
// how many went.
int Remove_Leftovers(const std::string& folder, std::string_view prefix, std::string_view suffix,
                     int minimumAgeSeconds = 60);

}  // namespace platform
