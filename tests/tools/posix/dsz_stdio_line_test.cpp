/*
 * Checks, on a loopback TCP connection and on a pipe, that a guard object turns TCP_NODELAY on
 * while it lives and puts the old setting back when its scope ends.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tools/dsz/posix/stdio_line.h"

namespace {

int No_Delay(int fd) {
  int value = -1;
  socklen_t size = sizeof value;
  EXPECT_EQ(getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &size), 0);
  return value;
}

// A host's TCP line gets Nagle's delay off for the transfer and back as it was; a line that
// is no TCP socket is left alone.
TEST(DszStdioLine, NagleIsOffForTheTransferAndGivenBack) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // The zeroed address asked for port 0, so the kernel picked a free one; connect needs the number
  // read back here.
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
  const int caller = socket(AF_INET, SOCK_STREAM, 0);
  // This can finish before accept is called, since the listener's backlog holds the connection;
  // one thread can therefore play both ends.
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const int line = accept(listener, nullptr, nullptr);
  ASSERT_GE(line, 0);

  ASSERT_EQ(No_Delay(line), 0);
  {
    dsz::NoDelay during(line);
    EXPECT_NE(No_Delay(line), 0);
  }
  EXPECT_EQ(No_Delay(line), 0);

  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  { dsz::NoDelay unchanged(pipe_ends[1]); }
  for (const int fd : {listener, caller, line, pipe_ends[0], pipe_ends[1]}) close(fd);
}

}  // namespace
