// dsz: the protocol driver the door runs. It takes the driver's command line, reads the
// file lists and has lrzsz's sz send the files on this program's standard input and output,
// which are the caller's line.
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/child_process.h"
#include "platform/dos_error.h"
#include "tools/dsz/command_line.h"
#include "tools/dsz/file_list.h"

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitCannotRun = 126;
constexpr int ExitNotFound = 127;

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// Where sz's messages go: never the caller's line.
int Open_Sz_Messages() {
  const std::string path = Setting("DSZ_STDERR");
  if (!path.empty()) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) return fd;
    std::perror(("dsz: cannot open DSZ_STDERR file " + path + ", sz's messages are dropped").c_str());
  }
  return open("/dev/null", O_WRONLY | O_CLOEXEC);
}

}  // namespace

int main(int argc, char** argv) {
  const dsz::CommandLine commandLine = dsz::Parse_Command_Line(std::vector<std::string>(argv + 1, argv + argc));
  if (!commandLine.Ok) {
    std::fprintf(stderr, "dsz: %s\n%s", commandLine.Error.c_str(), dsz::UsageText);
    return ExitUsage;
  }

  std::vector<std::string> files;
  for (const dsz::SendItem& item : commandLine.Items) {
    if (!item.IsList) {
      files.push_back(item.Name);
      continue;
    }
    dsz::FileList list = dsz::Read_File_List(item.Name);
    if (!list.Ok) {
      std::fprintf(stderr, "dsz: %s\n", list.Error.c_str());
      return ExitUsage;
    }
    files.insert(files.end(), list.Files.begin(), list.Files.end());
  }
  // The caller untagged everything: there is nothing to send and nothing went wrong.
  if (files.empty()) return 0;

  std::string sz = Setting("DSZ_SZ");
  const bool named = !sz.empty();
  if (!named) sz = "sz";

  const int messages = Open_Sz_Messages();
  const platform::ChildResult result =
      platform::Run_Program(sz, dsz::Sz_Arguments(files), platform::ChildIo{.StdErr = messages}, true);
  if (messages >= 0) close(messages);

  if (result.Error == platform::DosFileNotFound || result.Error == platform::DosPathNotFound) {
    if (named) {
      std::fprintf(stderr, "dsz: DSZ_SZ names %s, which does not exist; set it to the path of lrzsz's sz\n",
                   sz.c_str());
    } else {
      std::fprintf(stderr, "dsz: sz was not found on PATH; install lrzsz or set DSZ_SZ to the path of its sz\n");
    }
    return ExitNotFound;
  }
  if (result.Error != 0) {
    std::fprintf(stderr, "dsz: cannot run %s (%s); check that it is an executable program\n", sz.c_str(),
                 result.Error == platform::DosAccessDenied ? "access denied" : "system error");
    return ExitCannotRun;
  }
  return result.ExitCode;
}
