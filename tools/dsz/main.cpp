// dsz: the protocol driver the door runs. It takes the driver's command line, reads the
// file lists and has lrzsz's sz send the files on this program's standard input and output,
// which are the caller's line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/program_path.h"
#include "platform/shared_folder.h"
#include "queue/transfer_log.h"
#include "tools/dsz/command_line.h"
#include "tools/dsz/file_list.h"
#include "tools/dsz/logged_send.h"
#include "tools/dsz/telnet_pump.h"

#ifndef GIVRO_VERSION
#define GIVRO_VERSION "unknown"
#endif

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitCannotRun = 126;
constexpr int ExitNotFound = 127;

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

int Open_Messages_File(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

// A door often hands its driver no standard error at all, so what went wrong also goes to
// the sysop's DSZ_STDERR file when there is one.
void Report(const std::string& message, const char* usage = "") {
  const std::string line = "dsz: " + message + "\n";
  std::fprintf(stderr, "%s%s", line.c_str(), usage);
  const std::string path = Setting("DSZ_STDERR");
  if (path.empty()) return;
  const int fd = Open_Messages_File(path);
  if (fd < 0) return;
  [[maybe_unused]] const ssize_t ignored = write(fd, line.data(), line.size());
  close(fd);
}

int Not_Found(const std::string& sz, bool named) {
  Report(named ? "DSZ_SZ names " + sz + ", which does not exist; set it to the path of lrzsz's sz"
               : "sz was not found on PATH; install lrzsz or set DSZ_SZ to the path of its sz");
  return ExitNotFound;
}

// Where sz's messages go: never the caller's line.
int Open_Sz_Messages() {
  const std::string path = Setting("DSZ_STDERR");
  if (!path.empty()) {
    const int fd = Open_Messages_File(path);
    if (fd >= 0) return fd;
    std::perror(("dsz: cannot open DSZ_STDERR file " + path + ", sz's messages are dropped").c_str());
  }
  return open("/dev/null", O_WRONLY | O_CLOEXEC);
}

int Cannot_Run(const std::string& path, int error) {
  Report("cannot run " + path + " (" + std::strerror(error) + "); check that it is an executable program");
  return ExitCannotRun;
}

// sz's end as dsz's own, as if sz had taken dsz's place: a signal that ended sz ends dsz
// the same way, but for those that would leave a core dump of dsz instead of sz's.
int End_As(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  const int signal = WTERMSIG(status);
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

// With DSZLOG set, sz runs under dsz, which reads its messages and reports each file.
int Send_And_Log(const std::string& logPath, const std::string& sz, const std::string& path, bool named,
                 const std::vector<std::string>& files, const std::vector<std::string>& args,
                 std::uint32_t speed) {
  // The door's log lies in the door folder, whose other users may have put a link or a
  // FIFO under its name by now: the shared folder's rules, as the door keeps them.
  int logFd = -1;
  if (const int error = platform::Open_Shared_File(logPath, O_WRONLY | O_CREAT | O_APPEND, logFd)) {
    Report("cannot open the DSZLOG file " + logPath + " (" + platform::Shared_File_Error_Text(error) +
           "); nothing was sent");
    return ExitUsage;
  }
  dsz::LoggedSend send;
  send.Program = path;
  send.Argv.push_back(sz);
  send.Argv.insert(send.Argv.end(), args.begin(), args.end());
  send.Listed = files;
  send.LogFd = logFd;
  send.MessagesFd = Open_Sz_Messages();
  send.Speed = speed;
  // The messages are read, so they must be the ones this reader knows.
  setenv("LC_ALL", "C", 1);
  const dsz::SendResult result = dsz::Run_Logged_Send(send);
  if (send.MessagesFd >= 0) close(send.MessagesFd);
  close(logFd);
  if (!result.Started) {
    if (result.ExecError == ENOENT || result.ExecError == ENOTDIR) return Not_Found(sz, named);
    return Cannot_Run(path, result.ExecError);
  }
  if (result.LogError != 0)
    Report("cannot write to the DSZLOG file " + logPath + " (" + std::strerror(result.LogError) + ")");
  return End_As(result.WaitStatus);
}

}  // namespace

int main(int argc, char** argv) {
  const dsz::CommandLine commandLine = dsz::Parse_Command_Line(std::vector<std::string>(argv + 1, argv + argc));
  if (!commandLine.Ok) {
    Report(commandLine.Error, dsz::UsageText);
    return ExitUsage;
  }
  if (commandLine.Asked == dsz::Request::Help) {
    std::fputs(dsz::UsageText, stdout);
    return 0;
  }
  if (commandLine.Asked == dsz::Request::Version) {
    std::printf("dsz %s\n", GIVRO_VERSION);
    return 0;
  }

  std::vector<std::string> files;
  for (const dsz::SendItem& item : commandLine.Items) {
    if (!item.IsList) {
      files.push_back(item.Name);
      continue;
    }
    dsz::FileList list = dsz::Read_File_List(item.Name);
    if (!list.Ok) {
      Report(list.Error);
      return ExitUsage;
    }
    files.insert(files.end(), list.Files.begin(), list.Files.end());
  }
  // The caller untagged everything: there is nothing to send and nothing went wrong.
  if (files.empty()) return 0;

  std::string sz = Setting("DSZ_SZ");
  const bool named = !sz.empty();
  if (!named) sz = "sz";
  const std::string path = sz.find('/') != std::string::npos ? sz : platform::Find_On_Path(sz);
  if (path.empty()) return Not_Found(sz, named);

  if (Setting("DSZ_TELNET") == "1") {
    int status = 0, error = 0;
    const dsz::PumpRole role = dsz::Run_Telnet_Pump(status, error);
    if (role == dsz::PumpRole::Done) return End_As(status);
    if (role == dsz::PumpRole::Failed) {
      Report(std::string("cannot stand between sz and the telnet line (") + std::strerror(error) + "); nothing was sent");
      return ExitCannotRun;
    }
  }

  dsz::SzOptions options;
  options.Escape = Setting("DSZ_ESCAPE") == "1";
  const std::string logPath = Setting(queue::TransferLogVariable);
  options.Verbose = !logPath.empty();
  std::vector<std::string> args = dsz::Sz_Arguments(files, options);
  if (!logPath.empty()) return Send_And_Log(logPath, sz, path, named, files, args, commandLine.Speed);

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
  if (err == ENOENT || err == ENOTDIR) return Not_Found(sz, named);
  return Cannot_Run(path, err);
}
