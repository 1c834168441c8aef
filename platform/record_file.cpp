/*
 * Reads and writes records of one fixed size by number, reporting failures as DOS error codes
 * noted with the step and path. Position_ counts records and lives in the object: Seek only sets
 * it, and a successful Read or Write moves it on by one. Those single steps pass the fault check
 * first, while Read_Records and Write_Records do not, leaving it to their caller to check record
 * by record.
 */
#include "platform/record_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/descriptor.h"
#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/file_faults.h"
#include "platform/shared_folder.h"

namespace platform {
namespace {

// Err is taken by value before anything else can change errno.
int System_Failure(FileStep step, const std::string& path, int err) {
  return Note_File_Failure(step, path, err, Dos_Error_From_Errno(err));
}

// Noted under the Seek step whichever call found the file closed, with 0 as the system error
// because no system call was made.
int Not_Open(const std::string& path) { return Note_File_Failure(FileStep::Seek, path, 0, DosFileNotOpen); }

}  // namespace

RecordFile::~RecordFile() {
  if (Fd_ >= 0) ::close(Fd_);
}

// Path_ and Position_ change only after a successful open.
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
  // The check sees the name without its unique part, since no file has been made yet.
  if (const int fault = Check_File_Fault(FileStep::Create, path)) return fault;
  int fd = -1;
  if (const int err = Create_Unique_File(folder, stem, suffix, fd, path))
    return Note_Shared_File_Failure(FileStep::Create, path, err);
  // The earlier file is closed only once the new one exists, so a failure leaves this object on
  // the file it had.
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

// Does not touch the file, so a record past the end is accepted here and shows up as DosShortRead
// when read.
int RecordFile::Seek(std::uint64_t record) {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Seek, Path_)) return fault;
  Position_ = record;
  return DosOk;
}

int RecordFile::Read(std::span<std::uint8_t> record) {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Read, Path_)) return fault;
  // A larger buffer is fine, but only its first RecordSize_ bytes are filled.
  if (record.size() < RecordSize_) return Note_File_Failure(FileStep::Read, Path_, 0, DosShortRead);
  int err = 0;
  // The byte offset is computed for each call: record 3 of 128-byte records starts at byte 384.
  const std::size_t got = Read_At(Fd_, record.data(), RecordSize_, Position_ * RecordSize_, err);
  if (err != 0) return Note_File_Failure(FileStep::Read, Path_, err, Dos_Error_From_Errno(err));
  // Covers both the end of the file and a cut-off last record. Position_ stays on the failing
  // record, though part of the buffer may have been filled.
  if (got < RecordSize_) return Note_File_Failure(FileStep::Read, Path_, 0, DosShortRead);
  ++Position_;
  return DosOk;
}

int RecordFile::Write(std::span<const std::uint8_t> record) {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Write, Path_)) return fault;
  if (record.size() < RecordSize_) return Note_File_Failure(FileStep::Write, Path_, 0, DosShortWrite);
  int err = 0;
  const std::size_t put = Write_At(Fd_, record.data(), RecordSize_, Position_ * RecordSize_, err);
  // A full disk and a file at its size limit both leave the record short.
  if (put < RecordSize_)
    return Note_File_Failure(FileStep::Write, Path_, err,
                             err == 0 || err == ENOSPC || err == EFBIG ? DosShortWrite : Dos_Error_From_Errno(err));
  ++Position_;
  return DosOk;
}

// Leaves Position_ alone and returns DosOk if at least one whole record was read, so callers must
// look at got.
int RecordFile::Read_Records(std::uint64_t first, std::size_t count, std::uint8_t* into, std::size_t& got) {
  got = 0;
  if (Fd_ < 0) return Not_Open(Path_);
  int err = 0;
  const std::size_t bytes = Read_At(Fd_, into, count * RecordSize_, first * RecordSize_, err);
  // Rounds down to whole records: 250 bytes of 100-byte records give 2, and the 50 left over are
  // not counted.
  got = bytes / RecordSize_;
  // What stopped the block short belongs to a record after the ones read.
  if (got > 0) return DosOk;
  if (err != 0) return Note_File_Failure(FileStep::Read, Path_, err, Dos_Error_From_Errno(err));
  return Note_File_Failure(FileStep::Read, Path_, 0, DosShortRead);
}

// A failure may leave some of the records already in the file, with Position_ unmoved.
int RecordFile::Write_Records(std::uint64_t first, std::size_t count, const std::uint8_t* from) {
  if (Fd_ < 0) return Not_Open(Path_);
  int err = 0;
  const std::size_t bytes = count * RecordSize_;
  const std::size_t put = Write_At(Fd_, from, bytes, first * RecordSize_, err);
  if (put < bytes)
    return Note_File_Failure(FileStep::Write, Path_, err,
                             err == 0 || err == ENOSPC || err == EFBIG ? DosShortWrite : Dos_Error_From_Errno(err));
  // Unlike Read_Records, a block write moves the position, to the record after the block.
  Position_ = first + count;
  return DosOk;
}

int RecordFile::Size(std::uint64_t& records) {
  records = 0;
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Size, Path_)) return fault;
  std::uint64_t bytes = 0;
  if (const int err = Descriptor_Size(Fd_, bytes)) return System_Failure(FileStep::Size, Path_, err);
  // A partial record at the end is not counted.
  records = bytes / RecordSize_;
  return DosOk;
}

// Position_ is not adjusted and may end up past the new end.
int RecordFile::Truncate(std::uint64_t records) {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int err = Truncate_Descriptor(Fd_, records * RecordSize_)) return System_Failure(FileStep::Write, Path_, err);
  return DosOk;
}

bool RecordFile::At_End() {
  std::uint64_t records = 0;
  // A size that cannot be read counts as the end, so a loop running until At_End stops instead of
  // going on forever.
  if (Size(records) != DosOk) return true;
  return Position_ >= records;
}

int RecordFile::Flush() {
  if (Fd_ < 0) return Not_Open(Path_);
  if (const int fault = Check_File_Fault(FileStep::Flush, Path_)) return fault;
  if (const int err = Flush_Descriptor(Fd_)) return System_Failure(FileStep::Flush, Path_, err);
  return DosOk;
}

}  // namespace platform
