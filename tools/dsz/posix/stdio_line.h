// The caller's line as a POSIX host hands it to its driver: standard input and output (a
// pty, a socket or a pair of pipes). The host's signals come in as its stop requests.
#pragma once

#include <csignal>

#include "tools/dsz/zmodem_session.h"

namespace dsz {

// The line's descriptors are the host's (the door's own line, shared with it): they are made
// non-blocking while dsz works on them and given back as they came.
class NonBlocking {
 public:
  explicit NonBlocking(int fd);
  ~NonBlocking();
  NonBlocking(const NonBlocking&) = delete;
  NonBlocking& operator=(const NonBlocking&) = delete;

 private:
  int Fd_;
  int Flags_;
};

// On a TCP line, Nagle's delay is off while dsz works on it and given back as it came: the
// protocol's turns are small writes (a ZEOF behind the last data, a ZFIN), and each would
// otherwise wait for the caller's delayed acknowledgement of what went before.
class NoDelay {
 public:
  explicit NoDelay(int fd);
  ~NoDelay();
  NoDelay(const NoDelay&) = delete;
  NoDelay& operator=(const NoDelay&) = delete;

 private:
  int Fd_;
  int Old_ = -1;  // the option as it was; -1 when the line is no TCP socket
};

// While alive: the line non-blocking, SIGPIPE ignored (a caller gone shows as EPIPE), and
// SIGHUP, SIGINT, SIGQUIT and SIGTERM caught, taken only while Wait waits. End of input,
// a hang-up and EIO, EPIPE or ECONNRESET mean the line is lost.
class StdioLine final : public Line {
 public:
  StdioLine();
  ~StdioLine() override;

  Ready Wait(bool wantWrite, std::uint32_t timeoutMs) override;
  std::int64_t Read(std::uint8_t* data, std::size_t size) override;
  std::int64_t Write(const std::uint8_t* data, std::size_t size) override;
  // SIGHUP is the host's hang-up; the others ask for a stop.
  HostStop Host_Stop() override;

  // The signal that stopped the session, 0 for none.
  static int Stop_Signal();

 private:
  NonBlocking In_, Out_;
  NoDelay Delay_;
  sigset_t Waiting_{};  // the mask while waiting: the one dsz had
  struct sigaction OldPipe_ {};
};

}  // namespace dsz
