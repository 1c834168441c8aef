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

// Reads or writes all of Size bytes at Offset, retrying after signals; the byte count moved.
template <typename Io, typename Buffer>
std::size_t Transfer_All(Io io, int fd, Buffer* data, std::size_t size, off_t offset, int& err) {
  std::size_t done = 0;
  err = 0;
  while (done < size) {
    const ssize_t n = io(fd, data + done, size - done, offset + static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// Err is taken by value before anything else can change errno.
int System_Failure(FileStep step, const std::string& path, int err) {
  return Note_File_Failure(step, path, err, Dos_Error_From_Errno(err));
}

int Path_Failure(FileStep step, const std::string& path, int err) {
  return Note_File_Failure(step, path, err, Dos_Error_For_Path(err, path.c_str()));
}

int Not_Open(const std::string& path) { return Note_File_Failure(FileStep::Seek, path, 0, DosFileNotOpen); }

}  // namespace

RecordFile::~RecordFile() {
  if (Fd_ >= 0) ::close(Fd_);
}

int RecordFile::Open_With(const std::string& path, int flags, FileStep step) {
  if (const int error = Open_Descriptor(path, flags, step, Fd_)) return error;
  Position_ = 0;
  Path_ = path;
  return DosOk;
}

int RecordFile::Open(const std::string& path) {
  return Open_With(path, O_RDWR, FileStep::Open);
}

int RecordFile::Open_For_Reading(const std::string& path) {
  return Open_With(path, O_RDONLY, FileStep::Open);
}

int RecordFile::Create(const std::string& path) {
  return Open_With(path, O_RDWR | O_CREAT | O_TRUNC, FileStep::Create);
}

int RecordFile::Create_Unique(const std::string& folder, std::string_view stem, std::string_view suffix) {
  std::string path = folder + std::string(stem) + std::string(suffix);
  if (const int fault = Check_File_Fault(FileStep::Create, path)) return fault;
  int fd = -1;
  if (const int err = Create_Unique_File(folder, stem, suffix, fd, path))
    return Note_Shared_File_Failure(FileStep::Create, path, err);
  if (Fd_ >= 0) ::close(Fd_);
  Fd_ = fd;
  Position_ = 0;
  Path_ = path;
  return DosOk;
}

void RecordFile::Copy_Owner_And_Mode_From(const std::string& from) {
  if (Fd_ >= 0) Copy_Owner_And_Mode(from, Fd_);
}

int RecordFile::Close() { return Close_Descriptor(Fd_, Path_); }

int RecordFile::Seek(std::uint64_t record) {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Seek, Path_)) return fault;
  Position_ = record;
  return DosOk;
}

int RecordFile::Read(std::span<std::uint8_t> record) {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Read, Path_)) return fault;
  if (record.size() < RecordSize_) return Note_File_Failure(FileStep::Read, Path_, 0, DosShortRead);
  int err = 0;
  const std::size_t got = Transfer_All(::pread, Fd_, record.data(), RecordSize_,
                                       static_cast<off_t>(Position_ * RecordSize_), err);
  if (err != 0) return Note_File_Failure(FileStep::Read, Path_, err, Dos_Error_From_Errno(err));
  if (got < RecordSize_) return Note_File_Failure(FileStep::Read, Path_, 0, DosShortRead);
  ++Position_;
  return DosOk;
}

int RecordFile::Write(std::span<const std::uint8_t> record) {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Write, Path_)) return fault;
  if (record.size() < RecordSize_) return Note_File_Failure(FileStep::Write, Path_, 0, DosShortWrite);
  int err = 0;
  const std::size_t put = Transfer_All(::pwrite, Fd_, record.data(), RecordSize_,
                                       static_cast<off_t>(Position_ * RecordSize_), err);
  // A full disk and a file at its size limit both leave the record short.
  if (put < RecordSize_)
    return Note_File_Failure(FileStep::Write, Path_, err,
                             err == 0 || err == ENOSPC || err == EFBIG ? DosShortWrite : Dos_Error_From_Errno(err));
  ++Position_;
  return DosOk;
}

int RecordFile::Read_Records(std::uint64_t first, std::size_t count, std::uint8_t* into, std::size_t& got) {
  got = 0;
  if (Fd_ < 0) return Not_Open(Path_);
  int err = 0;
  const std::size_t bytes = Transfer_All(::pread, Fd_, into, count * RecordSize_,
                                         static_cast<off_t>(first * RecordSize_), err);
  got = bytes / RecordSize_;
  // What stopped the block short belongs to a record after the ones read.
  if (got > 0) return DosOk;
  if (err != 0) return Note_File_Failure(FileStep::Read, Path_, err, Dos_Error_From_Errno(err));
  return Note_File_Failure(FileStep::Read, Path_, 0, DosShortRead);
}

int RecordFile::Write_Records(std::uint64_t first, std::size_t count, const std::uint8_t* from) {
  if (Fd_ < 0) return Not_Open(Path_);
  int err = 0;
  const std::size_t bytes = count * RecordSize_;
  const std::size_t put = Transfer_All(::pwrite, Fd_, from, bytes, static_cast<off_t>(first * RecordSize_), err);
  if (put < bytes)
    return Note_File_Failure(FileStep::Write, Path_, err,
                             err == 0 || err == ENOSPC || err == EFBIG ? DosShortWrite : Dos_Error_From_Errno(err));
  Position_ = first + count;
  return DosOk;
}

int RecordFile::Size(std::uint64_t& records) {
  records = 0;
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Size, Path_)) return fault;
  struct stat st {};
  if (fstat(Fd_, &st) != 0) return System_Failure(FileStep::Size, Path_, errno);
  records = static_cast<std::uint64_t>(st.st_size) / RecordSize_;
  return DosOk;
}

int RecordFile::Truncate(std::uint64_t records) {
  if (Fd_ < 0) return Not_Open(Path_);
  while (ftruncate(Fd_, static_cast<off_t>(records * RecordSize_)) != 0) {
    if (errno != EINTR) return System_Failure(FileStep::Write, Path_, errno);
  }
  return DosOk;
}

bool RecordFile::At_End() {
  std::uint64_t records = 0;
  if (Size(records) != DosOk) return true;
  return Position_ >= records;
}

int RecordFile::Flush() {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Flush, Path_)) return fault;
  if (fsync(Fd_) != 0) return System_Failure(FileStep::Flush, Path_, errno);
  return DosOk;
}

bool RecordFile::Is_Named_By(const std::string& path) const {
  if (Fd_ < 0) return false;
  struct stat opened {}, named {};
  if (fstat(Fd_, &opened) != 0 || stat(path.c_str(), &named) != 0) return false;
  return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

int Delete_File(const std::string& path) {
  if (const int fault = Check_File_Fault(FileStep::Delete, path)) return fault;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return Note_File_Failure(FileStep::Delete, path, EISDIR, DosAccessDenied);
  if (::unlink(path.c_str()) != 0) return Path_Failure(FileStep::Delete, path, errno);
  return DosOk;
}

FileId Id_Of_Name(const std::string& path) {
  struct stat st {};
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
  if (::rename(from.c_str(), to.c_str()) != 0) return Path_Failure(FileStep::Rename, from, errno);
  return DosOk;
}

int Sync_Folder(const std::string& folder) {
  if (const int fault = Check_File_Fault(FileStep::Flush, folder)) return fault;
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Path_Failure(FileStep::Flush, folder, errno);
  const int rc = fsync(fd);
  const int err = errno;
  ::close(fd);
  // Some file systems cannot sync a folder; the rename itself has still happened.
  if (rc != 0 && err != EINVAL && err != ENOTSUP)
    return Note_File_Failure(FileStep::Flush, folder, err, Dos_Error_From_Errno(err));
  return DosOk;
}

bool May_Write_File(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  // The effective ids, which the kernel takes as the file-system ones in force.
  return (st.st_mode & 0222) != 0 && faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

bool File_Exists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace platform
