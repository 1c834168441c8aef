/*
 * Carries the session over non-blocking standard input and output. Construction saves the
 * descriptor flags, the TCP option, the signal mask and the SIGPIPE action, and destruction puts
 * them back. Wait tells which direction is ready; Read and Write then move what they can, giving 0
 * for nothing now and -1 for a lost line.
 */
#include "tools/dsz/posix/stdio_line.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/dsz/posix/signal_pass_on.h"

namespace dsz {
namespace {

bool Again(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

NonBlocking::NonBlocking(int fd) : Fd_(fd), Flags_(fcntl(fd, F_GETFL)) {
  if (Flags_ >= 0) fcntl(fd, F_SETFL, Flags_ | O_NONBLOCK);
}

NonBlocking::~NonBlocking() {
  if (Flags_ >= 0) fcntl(Fd_, F_SETFL, Flags_);
}

NoDelay::NoDelay(int fd) : Fd_(fd) {
  int value = 0;
  socklen_t size = sizeof value;
  // Fails on a pty or pipe; Old_ then stays -1 and the destructor leaves the descriptor alone.
  if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size) != 0) return;
  Old_ = value;
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

NoDelay::~NoDelay() {
  if (Old_ >= 0) setsockopt(Fd_, IPPROTO_TCP, TCP_NODELAY, &Old_, sizeof Old_);
}

// Both descriptors may share one open file, and Out_ then saves flags that In_ already changed.
// Members are destroyed in reverse order, so In_ puts the original flags back last.
StdioLine::StdioLine() : In_(STDIN_FILENO), Out_(STDOUT_FILENO), Delay_(STDOUT_FILENO), Waiting_(Catch_Passed_Signals()) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &OldPipe_);
}

StdioLine::~StdioLine() {
  sigaction(SIGPIPE, &OldPipe_, nullptr);
  sigprocmask(SIG_SETMASK, &Waiting_, nullptr);
}

Line::Ready StdioLine::Wait(bool wantWrite, std::uint32_t timeoutMs) {
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, POLLOUT, 0}};
  // 1500 ms becomes 1 s and 500,000,000 ns.
  const timespec limit{static_cast<time_t>(timeoutMs / 1000), static_cast<long>(timeoutMs % 1000) * 1000000L};
  Ready ready;
  // The host's signals are let in only here, so none comes between a look and the wait.
  if (ppoll(fds, wantWrite ? 2 : 1, &limit, &Waiting_) <= 0) return ready;
  // A hang-up or error counts as readable too, so that the next Read finds the loss.
  ready.Readable = fds[0].revents != 0;
  ready.Writable = wantWrite && fds[1].revents != 0;
  return ready;
}

std::int64_t StdioLine::Read(std::uint8_t* data, std::size_t size) {
  const ssize_t got = read(STDIN_FILENO, data, size);
  if (got > 0) return got;
  // A read of 0 bytes is the end of input and so gives -1, not 0.
  return got < 0 && Again(errno) ? 0 : -1;
}

std::int64_t StdioLine::Write(const std::uint8_t* data, std::size_t size) {
  const ssize_t put = write(STDOUT_FILENO, data, size);
  if (put >= 0) return put;
  return Again(errno) ? 0 : -1;
}

HostStop StdioLine::Host_Stop() {
  if (Hung_Up()) return HostStop::HangUp;
  return Passed_Signal() != 0 ? HostStop::Cancel : HostStop::None;
}

int StdioLine::Stop_Signal() { return Hung_Up() ? SIGHUP : Passed_Signal(); }

}  // namespace dsz
