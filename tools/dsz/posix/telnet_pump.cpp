#include "tools/dsz/posix/telnet_pump.h"

#include <cerrno>
#include <chrono>
#include <optional>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/telnet_codec.h"
#include "tools/dsz/posix/signal_pass_on.h"
#include "tools/dsz/posix/stdio_line.h"

namespace dsz {
namespace {

// Bytes waiting for one side, sent from At on.
struct Outbox {
  std::string Bytes;
  std::size_t At = 0;
  bool Empty() const { return At == Bytes.size(); }
  void Clear() {
    Bytes.clear();
    At = 0;
  }
};

bool Again(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

// Writes what the descriptor takes now; false when it is gone.
bool Send_Some(int fd, Outbox& box) {
  const ssize_t n = write(fd, box.Bytes.data() + box.At, box.Bytes.size() - box.At);
  if (n < 0) return Again(errno);
  box.At += static_cast<std::size_t>(n);
  if (box.Empty()) box.Clear();
  return true;
}

void Pump(int lineIn, int lineOut, int sender) {
  NonBlocking in(lineIn), out(lineOut);
  fcntl(sender, F_SETFL, fcntl(sender, F_GETFL) | O_NONBLOCK);
  platform::TelnetDecoder decoder;
  Outbox toLine, toSender;
  bool lineOpen = true, senderOpen = true;
  static char buffer[65536];
  // The host's signals are taken only while the pump waits, so none slips in between the
  // look for one and the wait.
  const sigset_t passed = Passed_Signals();
  sigset_t waiting;
  sigprocmask(SIG_BLOCK, &passed, &waiting);
  // Once the host ends the transfer, the sender has a moment for its last words (a
  // cancel), but a caller who stopped reading must not hold the door.
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> endBy;
  // The sender's last bytes still go out after it has ended; the line's are for the door.
  while (senderOpen || (lineOpen && !toLine.Empty())) {
    if (Passed_Signal() != 0 && !endBy) endBy = Clock::now() + std::chrono::seconds(1);
    if (endBy && Clock::now() >= *endBy) break;
    pollfd fds[4];
    int count = 0;
    int lineRead = -1, lineWrite = -1, senderRead = -1, senderWrite = -1;
    // Each side is read only once what it sent before has been taken: the slower end sets
    // the pace, and nothing piles up here.
    if (lineOpen && senderOpen && toSender.Empty()) fds[lineRead = count++] = {lineIn, POLLIN, 0};
    if (lineOpen && !toLine.Empty()) fds[lineWrite = count++] = {lineOut, POLLOUT, 0};
    if (senderOpen && toLine.Empty()) fds[senderRead = count++] = {sender, POLLIN, 0};
    if (senderOpen && !toSender.Empty()) fds[senderWrite = count++] = {sender, POLLOUT, 0};
    const timespec slice{0, 100 * 1000 * 1000};
    if (ppoll(fds, static_cast<nfds_t>(count), senderOpen && !endBy ? nullptr : &slice, &waiting) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    const auto ready = [&fds](int at) { return at >= 0 && fds[at].revents != 0; };
    if (ready(lineRead)) {
      const ssize_t n = read(lineIn, buffer, sizeof buffer);
      if (n > 0) {
        toSender.Clear();
        decoder.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), toSender.Bytes, toLine.Bytes);
      } else if (n == 0 || !Again(errno)) {
        lineOpen = false;
      }
    }
    if (ready(senderRead)) {
      const ssize_t n = read(sender, buffer, sizeof buffer);
      if (n > 0) {
        platform::Telnet_Encode(std::string_view(buffer, static_cast<std::size_t>(n)), toLine.Bytes);
      } else if (n == 0 || !Again(errno)) {
        senderOpen = false;
      }
    }
    if (ready(lineWrite) && !Send_Some(lineOut, toLine)) lineOpen = false;
    if (ready(senderWrite) && !Send_Some(sender, toSender)) senderOpen = false;
    if (!lineOpen) {
      // The caller is gone: the sender learns it as it would on the line itself.
      toLine.Clear();
      senderOpen = false;
    }
  }
  close(sender);
  sigprocmask(SIG_SETMASK, &waiting, nullptr);
}

}  // namespace

PumpRole Run_Telnet_Pump(int& waitStatus, int& error) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    error = errno;
    return PumpRole::Failed;
  }
  SignalPassOn passOn;
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    passOn.Restore_Mask();
    // Should the pump be killed outright, nothing may go on sending into the void.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    close(pair[0]);
    if (dup2(pair[1], STDIN_FILENO) < 0 || dup2(pair[1], STDOUT_FILENO) < 0) _exit(127);
    close(pair[1]);
    return PumpRole::Sender;
  }
  error = errno;
  close(pair[1]);
  if (child < 0) {
    close(pair[0]);
    passOn.Restore_Mask();
    return PumpRole::Failed;
  }
  // A caller gone from the line shows as EPIPE, not as the end of the pump.
  std::signal(SIGPIPE, SIG_IGN);
  passOn.Pass_To(child);

  Pump(STDIN_FILENO, STDOUT_FILENO, pair[0]);
  while (waitpid(child, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  passOn.Child_Ended();
  return PumpRole::Done;
}

}  // namespace dsz
