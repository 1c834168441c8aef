/*
 * Deletes, renames, syncs and inspects files by name. The operations that change or flush
 * something first ask Check_File_Fault, whose nonzero answer ends them before the file system is
 * touched, and their own failures are noted with step and path and returned as DOS codes.
 * Id_Of_Name and the Delete_File that takes a FileId work as a pair: an id taken earlier ties the
 * later delete to that same file.
 */
#include "platform/record_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/descriptor.h"
#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/file_faults.h"
#include "platform/file_names.h"
#include "platform/shared_folder.h"

namespace platform {
namespace {

int Path_Failure(FileStep step, const std::string& path, int err) {
  return Note_File_Failure(step, path, err, Dos_Error_For_Path(err, path.c_str()));
}

}  // namespace

// Compares the open file with what the name leads to now, so it turns false once the name is
// deleted or another file is renamed over it.
bool RecordFile::Is_Named_By(const std::string& path) const {
  if (Fd_ < 0) return false;
  struct stat opened {}, named {};
  if (fstat(Fd_, &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int Delete_File(const std::string& path) {
  if (const int fault = Check_File_Fault(FileStep::Delete, path)) return fault;
  struct stat st {};
  // lstat, so a link to a folder is deleted as a link, while a real folder is refused.
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Note_File_Failure(FileStep::Delete, path, EISDIR, DosAccessDenied);
  if (::unlink(path.c_str()) != 0) return Path_Failure(FileStep::Delete, path, errno);
  return DosOk;
}

FileId Id_Of_Name(const std::string& path) {
  struct stat st {};
  // A link gives its own identity, not its target's, matching the AT_SYMLINK_NOFOLLOW check made
  // before the delete.
  if (lstat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int Delete_File(const std::string& path, const FileId& id) {
  if (!id.Known) return Delete_File(path);
  if (const int fault = Check_File_Fault(FileStep::Delete, path)) return fault;
  const std::string folder = Folder_Part(path);
  // The folder held open from the check to the delete, so both see the same one.
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return Path_Failure(FileStep::Delete, path, errno);
  const std::string leaf = path.substr(folder.size());
  struct stat st {};
  int err = 0;
  if (fstatat(dir, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    err = errno;
  } else if (static_cast<std::uint64_t>(st.st_dev) != id.Device || static_cast<std::uint64_t>(st.st_ino) != id.Inode) {
    // Another file has taken the name, so the one meant counts as gone and the newcomer is left
    // alone.
    err = ENOENT;
  } else if (S_ISDIR(st.st_mode)) {
    err = EISDIR;
  } else if (unlinkat(dir, leaf.c_str(), 0) != 0) {
    err = errno;
  }
  ::close(dir);
  if (err == EISDIR) return Note_File_Failure(FileStep::Delete, path, EISDIR, DosAccessDenied);
  return err == 0 ? DosOk : Path_Failure(FileStep::Delete, path, err);
}

int Rename_File(const std::string& from, const std::string& to) {
  if (const int fault = Check_File_Fault(FileStep::Rename, from)) return fault;
  // An existing target is replaced in one step, so its name is never missing in between.
  if (::rename(from.c_str(), to.c_str()) != 0) return Path_Failure(FileStep::Rename, from, errno);
  return DosOk;
}

int Sync_Folder(const std::string& folder) {
  if (const int fault = Check_File_Fault(FileStep::Flush, folder)) return fault;
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Path_Failure(FileStep::Flush, folder, errno);
  const int rc = fsync(fd);
  // Saved at once, since close may overwrite errno.
  const int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the rename itself has still happened.
  if (rc != 0 && err != EINVAL && err != ENOTSUP)
    return Note_File_Failure(FileStep::Flush, folder, err, Dos_Error_From_Errno(err));
  return DosOk;
}

// Root passes the access check whatever the write bits say, so a file with none of them is ruled
// out by its mode.
bool May_Write_File(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  // The effective ids, which the kernel takes as the file-system ones in force.
  return (st.st_mode & 0222) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool File_Exists(const std::string& path) {
  struct stat st {};
  // Links are followed, so a broken one does not exist here; a device does, a folder does not.
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace platform
