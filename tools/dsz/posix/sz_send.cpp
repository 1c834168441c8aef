#include "tools/dsz/sz_send.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/program_path.h"
#include "queue/transfer_log.h"
#include "tools/dsz/command_line.h"
#include "tools/dsz/posix/logged_send.h"
#include "tools/dsz/posix/signal_pass_on.h"
#include "tools/dsz/posix/telnet_pump.h"
#include "tools/dsz/reports.h"

namespace dsz {
namespace {

int Not_Found(const std::string& sz) {
  Report("DSZ_SZ names " + sz + ", which was not found; set it to the path of lrzsz's sz, or leave it unset");
  return ExitNotFound;
}

// Where sz's messages go: never the caller's line.
int Open_Sz_Messages() {
  const int fd = Open_Sysop_Messages("sz's messages");
  return fd >= 0 ? fd : open("/dev/null", O_WRONLY | O_CLOEXEC);
}

int Cannot_Run(const std::string& path, int error) {
  Report("cannot run " + path + " (" + std::strerror(error) + "); check that it is an executable program");
  return ExitCannotRun;
}

// sz's end as dsz's own, as if sz had taken dsz's place.
int End_As(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : End_By(WTERMSIG(status)); }

// With DSZLOG set, sz runs under dsz, which reads its messages and reports each file.
int Send_And_Log(const std::string& logPath, const std::string& sz, const std::string& path,
                 const std::vector<std::string>& files, const std::vector<std::string>& args, std::uint32_t speed) {
  int logFd = -1;
  if (!Open_Transfer_Log(logPath, logFd)) return ExitUsage;
  LoggedSend send;
  send.Program = path;
  send.Argv.push_back(sz);
  send.Argv.insert(send.Argv.end(), args.begin(), args.end());
  send.Listed = files;
  send.LogFd = logFd;
  send.MessagesFd = Open_Sz_Messages();
  send.Speed = speed;
  // The messages are read, so they must be the ones this reader knows.
  setenv("LC_ALL", "C", 1);
  const SendResult result = Run_Logged_Send(send);
  if (send.MessagesFd >= 0) close(send.MessagesFd);
  close(logFd);
  if (!result.Started) {
    if (result.ExecError == ENOENT || result.ExecError == ENOTDIR) return Not_Found(sz);
    return Cannot_Run(path, result.ExecError);
  }
  if (result.LogError != 0)
    Report("cannot write to the DSZLOG file " + logPath + " (" + std::strerror(result.LogError) + ")");
  return End_As(result.WaitStatus);
}

}  // namespace

int Send_With_Sz(const std::string& given, const std::vector<std::string>& files, std::uint32_t speed) {
  std::string sz = given;
  const std::string path = sz.find('/') != std::string::npos ? sz : platform::Find_On_Path(sz);
  if (path.empty()) return Not_Found(sz);

  if (Setting("DSZ_TELNET") == "1") {
    int status = 0, error = 0;
    const PumpRole role = Run_Telnet_Pump(status, error);
    if (role == PumpRole::Done) return End_As(status);
    if (role == PumpRole::Failed) {
      Report(std::string("cannot stand between sz and the telnet line (") + std::strerror(error) +
             "); nothing was sent");
      return ExitCannotRun;
    }
  }

  SzOptions options;
  options.Escape = Setting("DSZ_ESCAPE") == "1";
  const std::string logPath = Setting(queue::TransferLogVariable);
  options.Verbose = !logPath.empty();
  std::vector<std::string> args = Sz_Arguments(files, options);
  if (!logPath.empty()) return Send_And_Log(logPath, sz, path, files, args, speed);

  // sz takes this process's place rather than running under it: its exit status is the
  // door's answer as it stands, and a signal meant for the driver reaches sz itself, so
  // no sz is ever left talking on the caller's line after the door has taken it back.
  std::vector<char*> szArgv;
  szArgv.push_back(sz.data());
  for (std::string& arg : args) szArgv.push_back(arg.data());
  szArgv.push_back(nullptr);

  const int ownErrors = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int messages = Open_Sz_Messages();
  if (messages >= 0) dup2(messages, STDERR_FILENO);
  execv(path.c_str(), szArgv.data());
  const int err = errno;
  if (ownErrors >= 0) dup2(ownErrors, STDERR_FILENO);
  if (messages >= 0) close(messages);
  if (err == ENOENT || err == ENOTDIR) return Not_Found(sz);
  return Cannot_Run(path, err);
}

}  // namespace dsz
