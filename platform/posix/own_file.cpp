#include "platform/own_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "platform/file_names.h"
#include "platform/shared_folder.h"

namespace platform {
namespace {

// Open-file-description locks: unlike classic record locks they are not dropped when some
// other descriptor of the same file is closed in this process (a writer that opens the file
// list by name, say), and they end with the process, however it ends.
bool Lock_Whole_File(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool Ends_With(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

int OwnFile::Claim_Unique(const std::string& folder, std::string_view stem, std::string_view suffix) {
  const FolderRights rights(folder);
  int fd = -1;
  std::string made;
  if (const int err = Create_Unique_File(folder, stem, suffix, fd, made)) return Dos_Error_From_Errno(err);
  if (!Lock_Whole_File(fd)) {
    const int error = Dos_Error_From_Errno(errno);
    unlink(made.c_str());
    close(fd);
    return error;
  }
  Fd_ = fd;
  Path_ = made;
  return DosOk;
}

int OwnFile::Remove() {
  if (Fd_ < 0) return DosOk;
  // Deleted while still locked, so no sweep ever finds it unlocked.
  int error = Check_File_Fault(FileStep::Delete, Path_);
  if (error == 0 && unlink(Path_.c_str()) != 0) error = Dos_Error_For_Path(errno, Path_.c_str());
  close(Fd_);
  Fd_ = -1;
  Path_.clear();
  return error;
}

int Remove_Leftovers(const std::string& folder, std::string_view prefix, std::string_view suffix,
                     int minimumAgeSeconds) {
  const std::string where = folder.empty() ? "." : folder;
  DIR* dir = opendir(where.c_str());
  if (dir == nullptr) return 0;
  const int dirFd = dirfd(dir);
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  while (const dirent* item = readdir(dir)) {
    const std::string_view name = item->d_name;
    if (name.size() < prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        !Ends_With(name, suffix))
      continue;
    const int fd = openat(dirFd, item->d_name, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      // A link under one of our names is never ours: someone planted it, so it goes
      // unfollowed, as the name is taken away and not the file it leads to.
      struct stat link {};
      if (errno == ELOOP && fstatat(dirFd, item->d_name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode) &&
          unlinkat(dirFd, item->d_name, 0) == 0)
        ++removed;
      continue;
    }
    struct stat info {};
    // No minimum age means any age: a file stamped by a finer clock than time() may seem to
    // come from the next second.
    const bool old = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
                     (minimumAgeSeconds <= 0 || now - info.st_mtime >= minimumAgeSeconds);
    // Held by nobody: its process is gone. The lock is kept over the delete, so a process
    // that reopened the name meanwhile cannot lose a file it just claimed.
    if (old && Lock_Whole_File(fd)) {
      struct stat again {};
      if (fstatat(dirFd, item->d_name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_ino == info.st_ino &&
          again.st_dev == info.st_dev && unlinkat(dirFd, item->d_name, 0) == 0)
        ++removed;
    }
    close(fd);
  }
  closedir(dir);
  return removed;
}

}  // namespace platform
