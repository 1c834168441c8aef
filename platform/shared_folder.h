// Files in a folder that other users write in too: the door folder, which the BBS's user may
// write as well as the sysop. Nothing here writes through a name another user put there:
// a symbolic link is followed only when this process's user or the folder's owner made it
// (the rule the kernel keeps for sticky folders, here for every folder), new files are
// created only under names that were free, and root works in such a folder with no more
// right than the folder's owner has.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_faults.h"

namespace platform {

// While alive, a process running as root in a folder that another user owns works on files
// with that owner's file-system rights (the owner, the folder's group and no other group),
// so that a path the checks below miss still reaches nothing the owner could not reach.
// Only the outermost scope switches: a file reached from the door folder is worked on with
// the door folder's rights, wherever it lies. Nothing changes for any other user.
class FolderRights {
 public:
  explicit FolderRights(const std::string& folder);
  ~FolderRights();
  FolderRights(const FolderRights&) = delete;
  FolderRights& operator=(const FolderRights&) = delete;

 private:
  // The ids as the system keeps them; unused where a folder has no owner's rights to take.
  bool Switched_ = false;
  unsigned SavedUid_ = 0;
  unsigned SavedGid_ = 0;
  std::vector<unsigned> SavedGroups_;
};

// A new shared file, as the calls below make one: mode 0664 less the umask's bits for
// others, the folder's group and, made by root, the folder's owner, so that the sysop and
// the BBS's user can both use it whoever made it.

// Opens Path with Flags as open(2) takes them (O_RDONLY, O_WRONLY, O_RDWR, O_CREAT, O_EXCL,
// O_TRUNC, O_APPEND: all that Windows has too), with the rights of Path's folder, following a
// symbolic link only when it is trusted, and never waiting (O_NONBLOCK stays set, so that a
// FIFO under the name is neither waited on at the open nor at a read or write; a terminal
// never becomes the controlling one). On Windows a device name (NUL, CON, COM1...) or
// anything else that is no disk file is refused: ENODEV. With
// O_CREAT a missing file is made as a new shared file. 0 or an errno value; a link that is
// not followed gives ELOOP (Note_Shared_File_Failure and Shared_File_Error_Text then name
// its owner); a file with more than one name (a hard link) is not opened for writing:
// EMLINK. Fd is set only on success.
int Open_Shared_File(const std::string& path, int flags, int& fd);

// Makes a new shared file in Folder ("" for the current one): Stem + Suffix when that name
// is free, else Stem, '-', a random tag and Suffix, so a name someone else took (a file or a
// link) is passed over and never written through. Path gets the name made. 0 or an errno
// value. Works with the rights in force: a caller working for a door folder holds its
// FolderRights.
int Create_Unique_File(const std::string& folder, std::string_view stem, std::string_view suffix, int& fd,
                       std::string& path);

// Where a file that replaces Path by renaming is written: Path itself when it is no link,
// else the name its trusted links lead to, so the link stays a link. 0 or an errno value, as
// Open_Shared_File gives them.
int Replacement_Target(const std::string& path, std::string& target);

// Notes the failure Err of Step on Path, one of the errno values above, as the file services
// note theirs (a refused link with its owner), and returns its DOS error.
int Note_Shared_File_Failure(FileStep step, const std::string& path, int err);

// The reason for the errno value Err as the calls above gave it, for a message: the system's
// text, or "GIVRO.DAT is a link made by uid 65534: not followed" for a refused link (and
// Hard_Link_Text for a refused hard link).
std::string Shared_File_Error_Text(int err);

// "GIVRO.DAT is a link made by uid 65534: not followed", for the link at Path.
std::string Refused_Link_Text(const std::string& path, long long owner);

// "GIVRO.DAT has more than one name (a hard link): not written", for the file at Path.
std::string Hard_Link_Text(const std::string& path);

// Gives the file open as Fd the group and permission bits of the file at From and, for root,
// its owner, as far as the rights in force allow: a replacement keeps who may use the file.
void Copy_Owner_And_Mode(const std::string& from, int fd);

}  // namespace platform
