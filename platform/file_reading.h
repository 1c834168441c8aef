// Reading files that must be regular files (a drop file, a display file, a queued file), and
// telling what a path names. A name may lead to a FIFO, a device or a folder, which must
// neither hang the program nor be read as a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

enum class PathKind : std::uint8_t { Unknown, Folder, Regular, Other };

// What Path names, links followed. Unknown when it cannot be looked at (missing, no right):
// then Error, when given, gets the errno value.
PathKind Kind_Of_Path(const std::string& path, int* error = nullptr);

// The reason, beside errno values, that a file is not opened: it is no regular file.
inline constexpr int NotRegularFile = -1;

class RegularFileReader {
 public:
  RegularFileReader() = default;
  ~RegularFileReader() { Close(); }
  RegularFileReader(const RegularFileReader&) = delete;
  RegularFileReader& operator=(const RegularFileReader&) = delete;

  // Opens Path for reading when it is a regular file, without waiting at the open (a FIFO)
  // and without making a terminal the program's own. 0, an errno value (EISDIR for a
  // folder), or NotRegularFile.
  int Open(const std::string& path);
  // The file's size when it was opened.
  std::uint64_t Size() const { return size_; }
  // Up to Size bytes into Buffer: their number, 0 at the end, or -1 with Error set to the
  // errno value.
  long Read(char* buffer, std::size_t size, int& error);
  void Close();

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

}  // namespace platform
