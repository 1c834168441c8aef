/*
 * Text goes through raw file descriptors here, and failures come back as DOS error numbers, with
 * DosOk for success. A writer needs a successful Create before Write_Line accepts anything, and
 * the path kept by Create is what the later fault check and Close_Descriptor receive. Reading
 * loads the whole file into memory first; Read_Text_Lines then cuts that text into lines.
 */
#include "platform/text_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/descriptor.h"
#include "platform/dos_error.h"
#include "platform/file_faults.h"

namespace platform {

TextFileWriter::~TextFileWriter() {
  if (Fd_ >= 0) ::close(Fd_);
}

int TextFileWriter::Create(const std::string& path) {
  if (const int error = Open_Descriptor(path, O_WRONLY | O_CREAT | O_TRUNC, FileStep::Create, Fd_)) return error;
  Path_ = path;
  return DosOk;
}

int TextFileWriter::Write_Line(std::string_view line) {
  if (Fd_ < 0) return DosFileNotOpen;
  if (const int fault = Check_File_Fault(FileStep::Write, Path_)) return fault;
  // Line and ending share one buffer, so a partial write resumes at the right byte even between CR
  // and LF.
  std::string bytes(line);
  bytes += "\r\n";
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(Fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes and a full disk both count as a short write; other failures are
    // translated from errno.
    if (n <= 0) return n < 0 && errno != ENOSPC ? Dos_Error_From_Errno(errno) : DosShortWrite;
    done += static_cast<std::size_t>(n);
  }
  return DosOk;
}

int TextFileWriter::Close() { return Close_Descriptor(Fd_, Path_); }

int Read_Text_File(const std::string& path, std::string& text) {
  text.clear();
  int fd = -1;
  if (const int error = Open_Descriptor(path, O_RDONLY, FileStep::Open, fd)) return error;
  char buffer[4096];
  int result = DosOk;
  for (;;) {
    if ((result = Check_File_Fault(FileStep::Read, path)) != DosOk) break;
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = Dos_Error_From_Errno(errno);
      break;
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
}

int Read_Text_Lines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::string text;
  if (const int error = Read_Text_File(path, text)) return error;

  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    // For "a\r\nb" the first pass has end 2 and next 3, and dropping the CR leaves "a". Testing
    // end > start first keeps an empty line from looking at a byte before its own start.
    if (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text, start, end - start);
    start = next;
  }
  return DosOk;
}

}  // namespace platform
