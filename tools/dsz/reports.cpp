#include "tools/dsz/reports.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#include "platform/shared_folder.h"

namespace dsz {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int Open_Messages_File(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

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

int End_By(int signal) {
  switch (signal) {
    case SIGHUP:
    case SIGINT:
    case SIGTERM:
    case SIGPIPE:
    case SIGKILL:
    case SIGALRM:
    case SIGUSR1:
    case SIGUSR2: {
      std::signal(signal, SIG_DFL);
      sigset_t unblock;
      sigemptyset(&unblock);
      sigaddset(&unblock, signal);
      sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
      raise(signal);
      break;
    }
    default:
      break;
  }
  return 128 + signal;
}

}  // namespace dsz
