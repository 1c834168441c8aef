// The caller's line on Windows, against a loopback TCP pair in place of the host's socket.
#include "doorkit/connection.h"

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "doorkit/host_connection.h"

namespace {

// A listening socket on 127.0.0.1 and the port it got.
SOCKET Listen(int& port) {
  // Winsock has to be started before the first socket call. Starts are counted, so doing it again
  // in each test is harmless.
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left at 0, so the system picks a free one and getsockname below tells which.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return listener;
}

// Both ends of the connection live in one thread. That works because the system completes the
// connect through the listener's queue before accept is called.
class WindowsLineTest : public ::testing::Test {
 protected:
  // Host is the door's end, as a host hands it over; Caller the far end.
  void SetUp() override {
    int port = 0;
    SOCKET listener = Listen(port);
    Caller = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    ASSERT_EQ(connect(Caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    Host = accept(listener, nullptr, nullptr);
    closesocket(listener);
    ASSERT_NE(Host, INVALID_SOCKET);
  }
  void TearDown() override {
    // A test that hangs up closes Caller itself and sets it to INVALID_SOCKET, so it is not closed
    // twice.
    if (Caller != INVALID_SOCKET) closesocket(Caller);
    closesocket(Host);
  }
  std::string Receive(std::size_t wanted) {
    std::string got;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // TCP may deliver the bytes in pieces, so this collects until the count is reached. It can
    // return more than Wanted, which an exact comparison then shows.
    while (got.size() < wanted && std::chrono::steady_clock::now() < until) {
      char buffer[256];
      const int n = recv(Caller, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(send(Caller, bytes.data(), static_cast<int>(bytes.size()), 0), static_cast<int>(bytes.size()));
  }
  SOCKET Host = INVALID_SOCKET, Caller = INVALID_SOCKET;
};

TEST_F(WindowsLineTest, AnInheritedSocketCarriesTelnetBothWays) {
  doorkit::Connection line;
  ASSERT_TRUE(line.OpenInherited(2, static_cast<int>(Host)));
  EXPECT_TRUE(line.IsSocket());
  EXPECT_FALSE(line.SharesStandardError());
  line.UseTelnet(true);
  // The length is given because 0xFF is Telnet's command byte and has to go out doubled: three
  // bytes written, four received.
  line.Write(std::string("ab\xff", 3));
  EXPECT_EQ(Receive(4), std::string("ab\xff\xff", 4));
  // A doubled 0xFF is one byte; a command alone brings none.
  Send(std::string("x\xff\xff\xff\xf1y", 6));
  std::string got;
  // From the six bytes sent, x, one 0xFF and y remain: FF FF is a literal 0xFF, and FF F1 is a
  // command without data. The size is tested first, so no further read is made after the third
  // byte.
  for (int byte; got.size() < 3 && (byte = line.ReadByte(2000)) >= 0;) got += static_cast<char>(byte);
  EXPECT_EQ(got, std::string("x\xffy", 3));
  // The same -1 stands for a quiet line and for a lost one; CarrierLost tells them apart.
  EXPECT_EQ(line.ReadByte(50), -1);
  EXPECT_FALSE(line.CarrierLost());
}

TEST_F(WindowsLineTest, TheCallerHangingUpIsCarrierLoss) {
  doorkit::Connection line;
  ASSERT_TRUE(line.OpenInherited(2, static_cast<int>(Host)));
  Send("k");
  // What was sent before the hangup is read first, and the loss shows at the next read.
  EXPECT_EQ(line.ReadByte(2000), 'k');
  closesocket(Caller);
  Caller = INVALID_SOCKET;
  EXPECT_EQ(line.ReadByte(2000), -1);
  EXPECT_TRUE(line.CarrierLost());
  line.Write("after");  // dropped, without blocking or failing
}

TEST_F(WindowsLineTest, OnlyAnOpenLineOfTheGivenKindIsTaken) {
  doorkit::Connection line;
  EXPECT_FALSE(line.OpenInherited(2, 0));
  EXPECT_FALSE(line.OpenInherited(2, 0x7ffc));  // no handle of this process
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  // A pipe end is a valid handle but no socket, so being open is not enough: the handle must also
  // be of the kind the first argument names.
  EXPECT_FALSE(line.OpenInherited(2, static_cast<int>(reinterpret_cast<std::intptr_t>(readEnd))));
  EXPECT_FALSE(line.OpenInherited(1, static_cast<int>(reinterpret_cast<std::intptr_t>(readEnd))));  // not a COM port
  EXPECT_FALSE(line.OpenInherited(1, static_cast<int>(Host)));
  // The refusals above must leave the object closed, not half open.
  EXPECT_FALSE(line.IsOpen());
  CloseHandle(readEnd);
  CloseHandle(writeEnd);
}

TEST_F(WindowsLineTest, AProgramIsHandedTheLineByItsHandleNumber) {
  doorkit::Connection line;
  ASSERT_TRUE(line.OpenInherited(2, static_cast<int>(Host)));
  platform::ChildIo io;
  line.HandTo(io);
  ASSERT_NE(io.LineHandle, 0u);
  EXPECT_NE(io.LineHandle, static_cast<std::uint64_t>(Host)) << "the door's own copy, not the host's";
  EXPECT_EQ(io.StdIn, -1);
  EXPECT_EQ(io.StdOut, -1);
  // The number is passed on twice, in the ChildIo and in this environment variable, and the two
  // must agree.
  const char* told = std::getenv("DSZ_HANDLE");
  ASSERT_NE(told, nullptr);
  EXPECT_EQ(std::string(told), std::to_string(io.LineHandle));
  line.Release();
  platform::ChildIo none;
  // With no line left, HandTo has to clear the variable as well, or the next program would be told
  // the number of a handle that is gone.
  line.HandTo(none);
  EXPECT_EQ(none.LineHandle, 0u);
  EXPECT_EQ(std::getenv("DSZ_HANDLE"), nullptr);
}

TEST(WindowsHostConnectionTest, ConnectsToTheHostOrSaysWhyNot) {
  int port = 0;
  SOCKET listener = Listen(port);
  std::string error;
  const doorkit::LineHandle socket = doorkit::ConnectToHost("127.0.0.1:" + std::to_string(port), error);
  ASSERT_NE(socket, -1) << error;
  // The connection is already waiting in the listener's queue, so this returns without a second
  // thread.
  SOCKET accepted = accept(listener, nullptr, nullptr);
  EXPECT_NE(accepted, INVALID_SOCKET);
  doorkit::Connection line;
  line.OpenConnected(socket);
  line.Write("hi");
  char buffer[8] = {};
  EXPECT_EQ(recv(accepted, buffer, sizeof buffer, 0), 2);
  line.Release();
  closesocket(accepted);
  // Has to come before the second attempt, which would otherwise be accepted into the queue and
  // succeed.
  closesocket(listener);  // nobody listens there any more
  EXPECT_EQ(doorkit::ConnectToHost("127.0.0.1:" + std::to_string(port), error), -1);
  EXPECT_FALSE(error.empty());
}

}  // namespace
