#include "tools/dsz/reports.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "platform/shared_folder.h"

namespace dsz {

int Open_Sysop_Messages(const char* what) {
  const std::string path = Setting("DSZ_STDERR");
  if (path.empty()) return -1;
  const int fd = Open_Messages_File(path);
  if (fd < 0) std::perror(("dsz: cannot open DSZ_STDERR file " + path + ", " + what + " are dropped").c_str());
  return fd;
}

bool Open_Transfer_Log(const std::string& path, int& fd) {
  // The door's log lies in the door folder, whose other users may have put a link or a
  // FIFO under its name by now: the shared folder's rules, as the door keeps them.
  const int error = platform::Open_Shared_File(path, O_WRONLY | O_CREAT | O_APPEND, fd);
  if (error == 0) return true;
  Report("cannot open the DSZLOG file " + path + " (" + platform::Shared_File_Error_Text(error) +
         "); nothing was sent");
  return false;
}

void Report(const std::string& message, const char* usage) {
  const std::string line = "dsz: " + message + "\n";
  std::fprintf(stderr, "%s%s", line.c_str(), usage);
  const std::string path = Setting("DSZ_STDERR");
  if (path.empty()) return;
  const int fd = Open_Messages_File(path);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t ignored = write(fd, line.data(), line.size());
  close(fd);
}

bool Append_Log_Line(int fd, const queue::TransferLogLine& logged) {
  const std::string line = queue::Format_Transfer_Log_Line(logged) + "\r\n";
  for (;;) {
    errno = 0;
    const ssize_t n = write(fd, line.data(), line.size());
    if (n < 0 && errno == EINTR) continue;
    if (n >= 0 && n < static_cast<ssize_t>(line.size())) errno = ENOSPC;
    return n == static_cast<ssize_t>(line.size());
  }
}

}  // namespace dsz
