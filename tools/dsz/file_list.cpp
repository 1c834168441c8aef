#include "tools/dsz/file_list.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared_folder.h"

namespace dsz {

FileList Parse_File_List(std::string_view text) {
  FileList list;
  int lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const std::size_t end = text.find('\n');
    // Without a newline, end is npos and substr takes all that is left as the last line.
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    // No file name holds a NUL; passing the line on would send a file cut at it.
    if (line.find('\0') != std::string_view::npos) {
      // Empty lines count in lineNo too, so it matches an editor's numbering.
      list.Error = "line " + std::to_string(lineNo) + " holds a NUL byte";
      return list;
    }
    list.Files.emplace_back(line);
  }
  list.Ok = true;
  return list;
}

FileList Read_File_List(const std::string& path) {
  FileList list;
  // As the DSZLOG file: a list in a folder others write is opened by the shared folder's rules.
  int fd = -1;
  if (const int error = platform::Open_Shared_File(path, O_RDONLY, fd)) {
    list.Error = "cannot open the file list " + path + ": " + platform::Shared_File_Error_Text(error);
    return list;
  }
  // A FIFO would read as a list of nothing, and nothing sent would pass for a transfer done.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    list.Error = "the file list " + path + " is not a regular file";
    close(fd);
    return list;
  }
  std::string text;
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      list.Error = "cannot read the file list " + path + ": " + std::strerror(errno);
      close(fd);
      return list;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
  list = Parse_File_List(text);
  if (!list.Ok) list.Error = "the file list " + path + " cannot be used: " + list.Error;
  return list;
}

}  // namespace dsz
