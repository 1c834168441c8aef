#include "doorkit/host_connection.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "doorkit/connection.h"

namespace doorkit {
namespace {

// One of the name's addresses; -1 with the reason in Error.
int ConnectTo(const addrinfo& address, std::string& error) {
  const int fd = socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
  if (fd < 0) {
    error = std::strerror(errno);
    return -1;
  }
  // Non-blocking only while connecting, so that a host that never answers cannot hold the
  // door for the kernel's minutes of retries.
  int failure = connect(fd, address.ai_addr, address.ai_addrlen) == 0 ? 0 : errno;
  if (failure == EINPROGRESS) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ConnectWaitMs);
    failure = ETIMEDOUT;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      struct pollfd waiting {fd, POLLOUT, 0};
      const int ready = poll(&waiting, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
      if (ready > 0) {
        socklen_t length = sizeof failure;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length) != 0) failure = errno;
        break;
      }
      if (ready == 0 || errno != EINTR || HangupSignalled()) {
        if (ready < 0) failure = errno;
        break;
      }
    }
  }
  if (failure == 0) {
    // The driver gets this line as its standard input and output, and expects them blocking.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) failure = errno;
  }
  if (failure != 0) {
    error = failure == ETIMEDOUT ? "no answer within " + std::to_string(ConnectWaitMs / 1000) + " seconds"
                                 : std::strerror(failure);
    close(fd);
    return -1;
  }
  // Keys and screen updates are small writes; the caller should not wait for them.
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

}  // namespace

LineHandle ConnectToHost(const std::string& address, std::string& error) {
  std::string host, port;
  if (!SplitHostAddress(address, host, port, error)) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failed = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0) {
    error = failed == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(failed);
    return -1;
  }
  int fd = -1;
  for (const addrinfo* each = found; each != nullptr && fd < 0; each = each->ai_next) {
    fd = ConnectTo(*each, error);
    if (HangupSignalled()) break;
  }
  freeaddrinfo(found);
  return fd;
}

}  // namespace doorkit
