// Windows side of --connect: Winsock, each address the name has tried for ConnectWaitMs.
#include "doorkit/host_connection.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace doorkit {
namespace {

// System messages usually end in a full stop and a line break; these are stripped so that the text
// can stand inside a longer message. An error without a system text is given by its number.
std::string WinsockText(int error) {
  char text[256] = {};
  if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, static_cast<DWORD>(error), 0,
                     text, sizeof text, nullptr) == 0)
    return "Winsock error " + std::to_string(error);
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return message;
}

// One of the name's addresses; INVALID_SOCKET with the reason in Error.
SOCKET ConnectTo(const addrinfo& address, std::string& error) {
  // Not inheritable, so programs the door starts do not get a copy that would keep the connection
  // open.
  const SOCKET socket = WSASocketW(address.ai_family, address.ai_socktype, address.ai_protocol, nullptr, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (socket == INVALID_SOCKET) {
    error = WinsockText(WSAGetLastError());
    return INVALID_SOCKET;
  }
  // Non-blocking only while connecting, so that a host that never answers cannot hold the
  // door for the system's retries.
  u_long nonBlocking = 1;
  ioctlsocket(socket, FIONBIO, &nonBlocking);
  int failure = 0;
  if (connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
    failure = WSAGetLastError();
    // For a non-blocking socket this means the attempt is under way, not that it failed.
    if (failure == WSAEWOULDBLOCK) {
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(socket, &writable);
      // Winsock reports a refused connection in the exception set, not the writable one; without
      // it a refusal would last the whole wait.
      FD_SET(socket, &failed);
      // Split into seconds and microseconds: 2500 ms would become 2 and 500000.
      timeval wait{ConnectWaitMs / 1000, (ConnectWaitMs % 1000) * 1000};
      const int ready = select(0, nullptr, &writable, &failed, &wait);
      if (ready == 0) {
        failure = WSAETIMEDOUT;
      } else if (ready < 0) {
        failure = WSAGetLastError();
      } else {
        int length = sizeof failure;
        // Replaces the WSAEWOULDBLOCK still held in failure with the attempt's real outcome, 0
        // when connected.
        if (getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &length) != 0)
          failure = WSAGetLastError();
      }
    }
  }
  // The rest of the door gets a blocking socket; one that cannot be switched back counts as failed
  // and is closed below.
  nonBlocking = 0;
  if (failure == 0 && ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) failure = WSAGetLastError();
  if (failure != 0) {
    error = failure == WSAETIMEDOUT ? "no answer within " + std::to_string(ConnectWaitMs / 1000) + " seconds"
                                    : WinsockText(failure);
    closesocket(socket);
    return INVALID_SOCKET;
  }
  return socket;
}

}  // namespace

// Gives a connected socket that the caller must close, or -1. Startup passes it to OpenConnected,
// which takes over the closing.
LineHandle ConnectToHost(const std::string& address, std::string& error) {
  std::string host, port;
  if (!SplitHostAddress(address, host, port, error)) return -1;
  WSADATA data;
  if (const int failed = WSAStartup(MAKEWORD(2, 2), &data); failed != 0) {
    error = WinsockText(failed);
    return -1;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // The port must be a number; service names are not looked up.
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  if (const int failed = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0) {
    error = WinsockText(failed);
    return -1;
  }
  SOCKET socket = INVALID_SOCKET;
  for (const addrinfo* each = found; each != nullptr && socket == INVALID_SOCKET; each = each->ai_next) {
    // Addresses are tried in the resolver's order until one connects. Each failure overwrites the
    // error, so the last address's reason is the one reported.
    socket = ConnectTo(*each, error);
    // A hang-up stops further tries, but a socket that has just connected is still returned.
    if (HangupSignalled()) break;
  }
  freeaddrinfo(found);
  return socket == INVALID_SOCKET ? -1 : static_cast<LineHandle>(socket);
}

}  // namespace doorkit
