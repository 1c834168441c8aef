// A protocol driver that sends nothing: it reports every file of its list as sent in DSZLOG,
// notes the monotonic clock in the file named by GIVRO_BENCH_DRIVER_EXIT and ends at once,
// so that the door's reaction to its end can be timed.
//   timed_driver PORT n sz @LIST
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "queue/transfer_log.h"

int main(int argc, char** argv) {
  std::string report;
  const std::string last = argc > 1 ? argv[argc - 1] : "";
  if (!last.empty() && last[0] == '@') {
    std::ifstream list(last.substr(1), std::ios::binary);
    for (std::string line; std::getline(list, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty()) continue;
      queue::TransferLogLine sent;
      sent.Status = queue::TransferSent;
      sent.Speed = 14400;
      // 0 bytes would read as not sent for a file that is not empty.
      std::error_code error;
      sent.Bytes = std::filesystem::file_size(line, error);
      if (error) sent.Bytes = 0;
      sent.Rest = queue::Path_And_Serial(line);
      report += queue::Format_Transfer_Log_Line(sent) + "\r\n";
    }
  }
  if (const char* log = std::getenv(queue::TransferLogVariable); log != nullptr && *log != '\0') {
    std::ofstream out(log, std::ios::binary | std::ios::app);
    out << report;
  }
  const char* mark = std::getenv("GIVRO_BENCH_DRIVER_EXIT");
  if (mark == nullptr) return 0;
  const int fd = open(mark, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return 1;
  struct timespec now {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
  if (write(fd, text, static_cast<std::size_t>(length)) != length) return 1;
  close(fd);
  _exit(0);
}
