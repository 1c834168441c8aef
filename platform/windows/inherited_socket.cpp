/*
 * Copies a socket through Winsock's protocol info: WSADuplicateSocketW describes the handle for
 * this same process, and WSASocketW opens a new socket from that description. The handle passed in
 * stays open.
 */
#include "platform/windows/inherited_socket.h"

#include <windows.h>

namespace platform {

SOCKET Own_Copy_Of_Socket(std::uint64_t handle, int& error) {
  error = 0;
  WSAPROTOCOL_INFOW info{};
  if (WSADuplicateSocketW(static_cast<SOCKET>(handle), GetCurrentProcessId(), &info) != 0) {
    error = WSAGetLastError();
    return INVALID_SOCKET;
  }
  const SOCKET own = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                                WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (own == INVALID_SOCKET) error = WSAGetLastError();
  return own;
}

}  // namespace platform
