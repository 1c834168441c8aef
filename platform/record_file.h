// Files of fixed-size records, positioned by record number, as both programs keep their
// queue and configuration. Every operation returns 0 or a DOS error number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/file_faults.h"

namespace platform {

class RecordFile {
 public:
  explicit RecordFile(std::size_t recordSize) : RecordSize_(recordSize) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens an existing file for reading and writing at record 0.
  int Open(const std::string& path);
  // Opens an existing file for reading only, so a file the user may read but not change
  // can still be read.
  int Open_For_Reading(const std::string& path);
  // Creates the file anew (an existing one is emptied), open for reading and writing. A file
  // made new is shared with the folder's group (Open_Shared_File).
  int Create(const std::string& path);
  // Creates a new file in Folder under a name no one had: Stem + Suffix, else one with a
  // random tag after Stem (Create_Unique_File); Path() tells which.
  int Create_Unique(const std::string& folder, std::string_view stem, std::string_view suffix);
  // Gives the open file the group and mode of the file at From, and for root its owner.
  void Copy_Owner_And_Mode_From(const std::string& from);
  int Close();

  int Seek(std::uint64_t record);
  // Reads or writes the record at the current position and moves past it.
  int Read(std::span<std::uint8_t> record);
  int Write(std::span<const std::uint8_t> record);
  // Many records in one system call, for RecordReader and RecordWriter, which pass each
  // record through the fault seam themselves. Read_Records gives in Got the whole records
  // read from First, fewer at the end of the file or before an error; it fails only when
  // not even the first record could be read, with that record's error. Write_Records writes
  // Count records at First and moves the position past them. Neither checks the fault seam.
  int Read_Records(std::uint64_t first, std::size_t count, std::uint8_t* into, std::size_t& got);
  int Write_Records(std::uint64_t first, std::size_t count, const std::uint8_t* from);
  // Whole records in the file; a trailing fragment does not count.
  int Size(std::uint64_t& records);
  // Cuts the file to its first Records records.
  int Truncate(std::uint64_t records);
  // True at or past the last whole record (and when the size cannot be taken).
  bool At_End();
  // Forces what was written onto the disk.
  int Flush();
  // True when Path names the file open here (the same device and inode); false when it is
  // closed, or the name has been removed or another file renamed over it since it was opened.
  bool Is_Named_By(const std::string& path) const;

  bool Is_Open() const { return Fd_ >= 0; }
  std::uint64_t Position() const { return Position_; }
  std::size_t Record_Size() const { return RecordSize_; }
  const std::string& Path() const { return Path_; }

 private:
  int Open_With(const std::string& path, int flags, FileStep step);

  std::size_t RecordSize_;
  int Fd_ = -1;
  std::uint64_t Position_ = 0;
  std::string Path_;
};

// Deletes or renames a file; 0 or a DOS error number. Rename replaces an existing To.
int Delete_File(const std::string& path);

// The file a name stands for at one moment (a symbolic link is itself); Known is false
// when nothing had the name.
struct FileId {
  bool Known = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
};
FileId Id_Of_Name(const std::string& path);
// Delete_File, while Path still names the file Id took (any file when Id is not known): a
// folder on the way swapped for a link, or another file put at the name, is left alone as
// a file not there (2).
int Delete_File(const std::string& path, const FileId& id);
int Rename_File(const std::string& from, const std::string& to);

// Makes a rename or create in Folder survive a crash.
int Sync_Folder(const std::string& folder);

bool File_Exists(const std::string& path);

// True when the file may be written with the rights in force (a folder's, see FolderRights)
// and has not been made read-only: a file without any write bit counts as read-only also
// for root, who could write it.
bool May_Write_File(const std::string& path);

}  // namespace platform
