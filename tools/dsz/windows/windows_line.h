// The caller's line as a Windows host hands it to its driver: an inherited socket, a COM
// port's handle, or standard input and output (pipes or a console). The console's control
// events are the host's stop requests.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "tools/dsz/zmodem_session.h"

namespace dsz {

// While one is alive, Ctrl+C and Ctrl+Break ask for a stop (the receiver is told to cancel)
// and the console's close, a logoff or a shutdown are a hang-up, instead of ending dsz at
// once; the stop's event wakes every Wait. Windows gives a closing console's process a few
// seconds: dsz ends within them, its log written.
class ConsoleStops {
 public:
  ConsoleStops();
  ~ConsoleStops();
  ConsoleStops(const ConsoleStops&) = delete;
  ConsoleStops& operator=(const ConsoleStops&) = delete;

  static HostStop Asked();
  // Set once a stop has been asked for; never reset.
  static HANDLE Event();
  // The code dsz ends with after the stop: 130 for Ctrl+C, 143 for Ctrl+Break, 129 for a
  // close, as a POSIX host's SIGINT, SIGTERM and SIGHUP would have ended it.
  static int Exit_Code();
};

// A socket the host let dsz inherit. Windows (and wine) want such a socket duplicated to the
// process that uses it; the duplicate is dsz's own, and closed when the line is. While dsz
// works on it the socket is non-blocking with Nagle's delay off; afterwards it is blocking
// again with its delay as it was, and has no event selection: a door that had one makes it
// again when its driver has ended.
class SocketLine final : public Line {
 public:
  // Null when Handle is no socket (Error then empty) or cannot be used (Error says why).
  static std::unique_ptr<SocketLine> Open(std::uint64_t handle, std::string& error);
  ~SocketLine() override;
  SocketLine(const SocketLine&) = delete;
  SocketLine& operator=(const SocketLine&) = delete;

  Ready Wait(bool wantWrite, std::uint32_t timeoutMs) override;
  std::int64_t Read(std::uint8_t* data, std::size_t size) override;
  std::int64_t Write(const std::uint8_t* data, std::size_t size) override;
  HostStop Host_Stop() override { return ConsoleStops::Asked(); }

 private:
  SocketLine(SOCKET socket, WSAEVENT event);
  void Take_Events();

  ConsoleStops Stops_;
  SOCKET Socket_;
  WSAEVENT Event_;
  bool Closed_ = false;        // FD_CLOSE came: what is left is read, then the line is lost
  bool WriteBlocked_ = false;  // a send would have blocked, and no FD_WRITE came since
  DWORD OldNoDelay_ = 0;
  bool HadNoDelay_ = false;
};

// Any other handle: a COM port (one handle both ways) or standard input and output. Reading
// runs on a thread of its own, a buffer ahead at most, since a pipe or console cannot be
// waited on as a socket can; a COM port's reads are given a short timeout so that writes
// get their turn, and its carrier dropping (DCD) is the line lost.
class HandleLine final : public Line {
 public:
  // In and Out are the host's and stay open. Error says why the line cannot be used.
  static std::unique_ptr<HandleLine> Open(HANDLE in, HANDLE out, std::string& error);
  ~HandleLine() override;
  HandleLine(const HandleLine&) = delete;
  HandleLine& operator=(const HandleLine&) = delete;

  Ready Wait(bool wantWrite, std::uint32_t timeoutMs) override;
  std::int64_t Read(std::uint8_t* data, std::size_t size) override;
  std::int64_t Write(const std::uint8_t* data, std::size_t size) override;
  HostStop Host_Stop() override { return ConsoleStops::Asked(); }

  struct Shared;

 private:
  HandleLine(std::shared_ptr<Shared> shared, HANDLE out);

  ConsoleStops Stops_;
  std::shared_ptr<Shared> Shared_;
  HANDLE Out_;
  HANDLE WriteDone_;
  std::uint64_t WriteAt_ = 0;  // only a disk file uses it
  bool IsComPort_ = false;
  COMMTIMEOUTS OldTimeouts_{};
};

// The Win32 error's text, without its final period and line end.
std::string Win32_Error_Text(DWORD error);

}  // namespace dsz
