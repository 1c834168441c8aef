/*
 * Runs sz as a child and turns its messages into log lines while it works. One pipe carries sz's
 * standard error to SzMessageReader, the other the errno of a failed execv. The order matters:
 * signals are held before the fork, the parent closes its write ends before reading, and the
 * messages are read to their end before the child is waited for and the last file settled. A pipe
 * or fork that fails returns early with ExecError set.
 */
#include "tools/dsz/posix/logged_send.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "queue/transfer_log.h"
#include "tools/dsz/reports.h"
#include "tools/dsz/posix/signal_pass_on.h"
#include "tools/dsz/posix/sz_messages.h"

namespace dsz {
namespace {

void Write_All(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// The far end has gone: a pty whose master was closed, a pipe or socket whose peer went.
bool Peer_Gone(int fd, short events) {
  // A timeout of 0 only looks at the descriptor and never waits.
  pollfd line{fd, events, 0};
  if (poll(&line, 1, 0) <= 0) return false;
  return (line.revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0;
}

// Asked once sz has ended, to decide whether a file still under way is logged as carrier lost or
// as an error.
bool Line_Lost(int status) {
  if (Hung_Up()) return true;
  // sz catches SIGHUP and SIGPIPE itself and exits with 128 + the signal.
  if (WIFSIGNALED(status) && (WTERMSIG(status) == SIGHUP || WTERMSIG(status) == SIGPIPE)) return true;
  if (WIFEXITED(status) && (WEXITSTATUS(status) == 128 + SIGHUP || WEXITSTATUS(status) == 128 + SIGPIPE))
    return true;
  return Peer_Gone(STDIN_FILENO, POLLIN | POLLRDHUP) || Peer_Gone(STDOUT_FILENO, POLLOUT);
}

[[noreturn]] void Exec_Child(const LoggedSend& send, char* const* argv, int messagesW, int failW,
                             const SignalPassOn& passOn, pid_t parent) {
  // Ignored signals and the mask both survive exec, so sz would inherit them. The mask is restored
  // after the defaults, so that a signal held until then acts on the child as it would on any
  // program.
  for (const int signal : PassedSignals) std::signal(signal, SIG_DFL);
  std::signal(SIGPIPE, SIG_DFL);
  passOn.Restore_Mask();
  // Should dsz be killed outright, sz must not go on talking on the caller's line.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that died before prctl would never trigger the death signal; a changed parent pid
  // shows that case.
  if (getppid() != parent) _exit(127);
  // The copy made by dup2 lacks close-on-exec, so it stays open in sz while the pipe's own
  // descriptors close.
  dup2(messagesW, STDERR_FILENO);
  execv(send.Program.c_str(), argv);
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = write(failW, &error, sizeof error);
  _exit(127);
}

}  // namespace

SendResult Run_Logged_Send(const LoggedSend& send) {
  SendResult result;
  const std::size_t fileCount = send.Listed.size();
  // The files must be the last words of Argv, one for each entry of Listed: with 5 words and 2
  // listed files, words 3 and 4 counted from 0 are taken.
  const std::vector<std::string> szNames(send.Argv.end() - static_cast<std::ptrdiff_t>(fileCount), send.Argv.end());
  SzMessageReader reader(szNames);

  std::vector<char*> argv;
  for (const std::string& word : send.Argv) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  int messages[2], fail[2];
  if (pipe2(messages, O_CLOEXEC) != 0) {
    result.ExecError = errno;
    return result;
  }
  if (pipe2(fail, O_CLOEXEC) != 0) {
    result.ExecError = errno;
    close(messages[0]);
    close(messages[1]);
    return result;
  }

  SignalPassOn passOn;
  // A closed DSZ_STDERR pipe must not end dsz before the log is written.
  std::signal(SIGPIPE, SIG_IGN);

  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) Exec_Child(send, argv.data(), messages[1], fail[1], passOn, parent);
  // Saved at once, because the closes below may change errno.
  const int forkError = errno;
  // While the parent held a write end, its reads would never see the end of the pipe.
  close(messages[1]);
  close(fail[1]);
  if (child < 0) {
    close(messages[0]);
    close(fail[0]);
    passOn.Restore_Mask();
    result.ExecError = forkError;
    return result;
  }
  passOn.Pass_To(child);

  int execError = 0;
  ssize_t got;
  // Waits for the exec to be decided: success closes the pipe and reads as 0 bytes, failure
  // delivers a whole int.
  do got = read(fail[0], &execError, sizeof execError);
  while (got < 0 && errno == EINTR);
  close(fail[0]);
  result.Started = got != static_cast<ssize_t>(sizeof execError);
  result.ExecError = result.Started ? 0 : execError;

  // An outcome's File is an index into Listed, so the log shows the name as the host gave it, not
  // as sz announced it. Messages are passed on even when sz never started, but then no log line is
  // written.
  auto write_outcomes = [&](const std::vector<FileOutcome>& outcomes, const std::string& text) {
    if (send.MessagesFd >= 0 && !text.empty()) Write_All(send.MessagesFd, text.data(), text.size());
    if (!result.Started) return;
    for (const FileOutcome& outcome : outcomes) {
      const queue::TransferLogLine line{outcome.Status, outcome.Bytes, send.Speed, outcome.Cps, 0,
                                        queue::Path_And_Serial(send.Listed[outcome.File])};
      if (!Append_Log_Line(send.LogFd, line) && result.LogError == 0)
        result.LogError = errno != 0 ? errno : EIO;
    }
  };

  char buffer[16384];
  for (;;) {
    const ssize_t n = read(messages[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::string text;
    const std::vector<FileOutcome> outcomes = reader.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), text);
    write_outcomes(outcomes, text);
  }
  close(messages[0]);

  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  // Once waited for, the pid may be given to another process, which must not get dsz's signals.
  passOn.Child_Ended();
  result.WaitStatus = status;
  std::string text;
  const std::vector<FileOutcome> outcomes = reader.Finish(Line_Lost(status), text);
  write_outcomes(outcomes, text);
  return result;
}

}  // namespace dsz
