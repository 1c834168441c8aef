/*
 * Formats lines for the system log and appends them to a file that is opened and closed for each
 * line. Log takes the node and door directory from the kit and reads the path and style settings
 * from the environment on each call, then passes the finished line to AppendLogLine. A failed
 * write comes back as an errno value, which Log turns into false and a single message to the
 * sysop.
 */
#include "doorkit/system_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"
#include "platform/file_names.h"
#include "platform/local_time.h"
#include "platform/shared_folder.h"

namespace doorkit {
namespace {

constexpr const char* MonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

std::string FormatLogLine(std::string_view text, const std::tm& when, int node, LogStyle style) {
  char stamp[48];
  // A month outside 0 to 11 falls back to the first name, so the table is not read past its ends.
  const int month = when.tm_mon >= 0 && when.tm_mon < 12 ? when.tm_mon : 0;
  if (style == LogStyle::Full) {
    std::snprintf(stamp, sizeof stamp, "> %02d-%s %02d:%02d:%02d RA%02d ", when.tm_mday, MonthNames[month],
                  when.tm_hour, when.tm_min, when.tm_sec, node);
  } else {
    std::snprintf(stamp, sizeof stamp, "> %02d:%02d:%02d  ", when.tm_hour, when.tm_min, when.tm_sec);
  }
  // The text is added outside the fixed buffer, so its length is not limited by the stamp's 48
  // bytes.
  std::string line(stamp);
  line += text;
  line += "\r\n";
  return line;
}

std::string LogPath(const char* setting, const std::string& doorDirectory, int node) {
  std::string path = setting != nullptr && *setting != '\0' ? setting : "GIVRO.LOG";
  const auto upper = path.find("*N"), lower = path.find("*n");
  // npos is the largest value, so the smaller of the two is the first marker found, or npos when
  // there is none. In "A*n*N" lower is 1 and upper 3: node 3 gives "A3*N".
  const auto at = upper < lower ? upper : lower;
  if (at != std::string::npos) path.replace(at, 2, std::to_string(node));
  // Only a path without any root is the door folder's: "\LOGS\..." or "D:X.LOG" on Windows
  // name their drive's, and put behind the folder they would name nothing.
  if (platform::Root_Length(path) == 0) path = platform::With_Separator(doorDirectory) + path;
  return path;
}

LogStyle LogStyleFrom(const char* setting) {
  return setting != nullptr && platform::Same_Name_Ignoring_Case(setting, "short") ? LogStyle::Short
                                                                                  : LogStyle::Full;
}

int AppendLogLine(const std::string& path, std::string_view line) {
  // Made when missing, shared with the folder's group; another user's link is not followed.
  int fd = -1;
  // With O_APPEND each write goes to the file's current end, so nodes sharing one log do not
  // overwrite each other's lines.
  if (const int opened = platform::Open_Shared_File(path, O_WRONLY | O_APPEND | O_CREAT, fd)) return opened;
  int error = 0;
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = write(fd, line.data() + done, line.size() - done);
    // Interrupted before a byte was written: the same rest is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of nothing sets no errno; ENOSPC stands in, so the loop ends and the caller still
      // sees a failure.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  // Closing can report a write error late. An earlier error is kept, as it is the cause.
  if (close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  return error;
}

std::string CurrentLogPath() {
  const KitState& kit = Kit();
  return LogPath(std::getenv("GIVRO_SYSLOG"), kit.DoorDirectory, kit.Caller.Node);
}

bool Log(std::string_view text) {
  const int node = Kit().Caller.Node;
  const std::time_t now = std::time(nullptr);
  std::tm when{};
  platform::Local_Time(now, when);
  const std::string path = CurrentLogPath();
  const int error = AppendLogLine(path, FormatLogLine(text, when, node, LogStyleFrom(std::getenv("GIVRO_LOGSTYLE"))));
  if (error == 0) return true;
  // The call goes on without its log; the sysop hears of it once, after the call.
  KitState& kit = Kit();
  if (!kit.LogFailureTold) {
    kit.LogFailureTold = true;
    TellSysop("givro: cannot write the system log " + path + ": " + platform::Shared_File_Error_Text(error));
  }
  return false;
}

}  // namespace doorkit
