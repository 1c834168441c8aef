#include "tools/dsz/windows/windows_line.h"

#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <thread>

#include "platform/windows/inherited_socket.h"
#include "platform/windows/win32_files.h"

namespace dsz {
namespace {

// What the console asked for, the strongest so far: 0 nothing, 1 a stop, 2 a hang-up.
std::atomic<int> Stop{0};
std::atomic<int> StopExit{0};
std::atomic<int> Watchers{0};
HANDLE StopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);

void Ask(int stop, int exitCode) {
  int was = Stop.load();
  while (was < stop && !Stop.compare_exchange_weak(was, stop)) {
  }
  if (was < stop) StopExit = exitCode;
  SetEvent(StopEvent);
}

BOOL WINAPI On_Console_Control(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT: Ask(1, 130); return TRUE;
    case CTRL_BREAK_EVENT: Ask(1, 143); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      Ask(2, 129);
      // Returning would end dsz at once; the main thread ends it, its log written, before
      // Windows' grace period is over.
      Sleep(INFINITE);
      return TRUE;
    default: return FALSE;
  }
}

// A handle's reads (a pipe, a console, a COM port) on a thread, at most this far ahead.
constexpr std::size_t ReadAhead = 64 * 1024;
// A COM port's read returns after this long without a byte, so that a write gets its turn
// (one handle's synchronous reads and writes take turns) and the carrier is looked at.
constexpr DWORD ComReadMs = 20;
// A write to a COM port that flow control holds returns what it wrote by then.
constexpr DWORD ComWriteMs = 1000;

// Reads or writes at Offset (a disk file's; other handles ignore it), waiting for the end
// whether or not the host opened the handle for overlapped use.
bool Transfer(bool write, HANDLE handle, HANDLE done, std::uint64_t offset, void* data, DWORD size, DWORD& moved) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  at.hEvent = done;
  moved = 0;
  const BOOL ok = write ? WriteFile(handle, data, size, &moved, &at) : ReadFile(handle, data, size, &moved, &at);
  if (ok) return true;
  if (GetLastError() != ERROR_IO_PENDING) return false;
  return GetOverlappedResult(handle, &at, &moved, TRUE) != FALSE;
}

}  // namespace

std::string Win32_Error_Text(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                    nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = size > 0 ? platform::Utf8_Path(std::wstring_view(text, size)) : "";
  LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.' || out.back() == ' '))
    out.pop_back();
  return out.empty() ? "error " + std::to_string(error) : out;
}

ConsoleStops::ConsoleStops() {
  if (Watchers++ == 0) SetConsoleCtrlHandler(On_Console_Control, TRUE);
}

ConsoleStops::~ConsoleStops() {
  if (--Watchers == 0) SetConsoleCtrlHandler(On_Console_Control, FALSE);
}

HostStop ConsoleStops::Asked() {
  const int stop = Stop.load();
  return stop == 2 ? HostStop::HangUp : stop == 1 ? HostStop::Cancel : HostStop::None;
}

HANDLE ConsoleStops::Event() { return StopEvent; }

int ConsoleStops::Exit_Code() { return StopExit.load(); }

std::unique_ptr<SocketLine> SocketLine::Open(std::uint64_t handle, std::string& error) {
  error.clear();
  WSADATA wsa;
  if (const int failed = WSAStartup(MAKEWORD(2, 2), &wsa); failed != 0) {
    error = "Winsock cannot be started (" + Win32_Error_Text(static_cast<DWORD>(failed)) + ")";
    return nullptr;
  }
  int failed = 0;
  const SOCKET own = platform::Own_Copy_Of_Socket(handle, failed);
  // Wine says "not supported" for a handle of another kind.
  if (own == INVALID_SOCKET && (failed == WSAENOTSOCK || failed == WSAEOPNOTSUPP)) {
    WSACleanup();
    return nullptr;
  }
  const WSAEVENT event = own == INVALID_SOCKET ? WSA_INVALID_EVENT : WSACreateEvent();
  if (event == WSA_INVALID_EVENT || WSAEventSelect(own, event, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
    if (own != INVALID_SOCKET) failed = WSAGetLastError();
    error = "the socket " + std::to_string(handle) + " cannot be used (" + Win32_Error_Text(static_cast<DWORD>(failed)) + ")";
    if (event != WSA_INVALID_EVENT) WSACloseEvent(event);
    if (own != INVALID_SOCKET) closesocket(own);
    WSACleanup();
    return nullptr;
  }
  return std::unique_ptr<SocketLine>(new SocketLine(own, event));
}

SocketLine::SocketLine(SOCKET socket, WSAEVENT event) : Socket_(socket), Event_(event) {
  // The protocol's turns are small writes, each of which would wait for the caller's
  // delayed acknowledgement of the last.
  int size = sizeof OldNoDelay_;
  if (getsockopt(Socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&OldNoDelay_), &size) == 0) {
    HadNoDelay_ = true;
    const DWORD on = 1;
    setsockopt(Socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
  }
}

SocketLine::~SocketLine() {
  if (HadNoDelay_)
    setsockopt(Socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&OldNoDelay_), sizeof OldNoDelay_);
  WSAEventSelect(Socket_, nullptr, 0);
  u_long blocking = 0;
  ioctlsocket(Socket_, FIONBIO, &blocking);
  closesocket(Socket_);
  WSACloseEvent(Event_);
  WSACleanup();
}

void SocketLine::Take_Events() {
  WSANETWORKEVENTS events{};
  if (WSAEnumNetworkEvents(Socket_, Event_, &events) != 0) return;
  if ((events.lNetworkEvents & FD_CLOSE) != 0) Closed_ = true;
  if ((events.lNetworkEvents & FD_WRITE) != 0) WriteBlocked_ = false;
}

Line::Ready SocketLine::Wait(bool wantWrite, std::uint32_t timeoutMs) {
  const auto now = [&] {
    u_long pending = 0;
    Ready ready;
    // FD_READ is told once per recv; what is still there is asked for instead.
    ready.Readable = Closed_ || ioctlsocket(Socket_, FIONREAD, &pending) != 0 || pending > 0;
    ready.Writable = wantWrite && !WriteBlocked_;
    return ready;
  };
  if (Host_Stop() != HostStop::None) return {};
  Take_Events();
  Ready ready = now();
  if (ready.Readable || ready.Writable) return ready;
  const WSAEVENT events[] = {Event_, ConsoleStops::Event()};
  WSAWaitForMultipleEvents(2, events, FALSE, timeoutMs, FALSE);
  if (Host_Stop() != HostStop::None) return {};
  Take_Events();
  return now();
}

std::int64_t SocketLine::Read(std::uint8_t* data, std::size_t size) {
  const int got = recv(Socket_, reinterpret_cast<char*>(data), static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
  if (got > 0) return got;
  if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
  return -1;
}

std::int64_t SocketLine::Write(const std::uint8_t* data, std::size_t size) {
  const int put = send(Socket_, reinterpret_cast<const char*>(data), static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
  if (put >= 0) return put;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
  WriteBlocked_ = true;
  return 0;
}

struct HandleLine::Shared {
  HANDLE In = INVALID_HANDLE_VALUE;
  bool ComPort = false;
  bool WatchCarrier = false;  // the carrier was up when dsz began
  HANDLE Data = CreateEventW(nullptr, TRUE, FALSE, nullptr);   // bytes or the loss to tell
  HANDLE Space = CreateEventW(nullptr, TRUE, TRUE, nullptr);   // room to read ahead
  HANDLE ReadDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE Finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // the reader has ended
  std::mutex Lock;
  std::string Buffer;
  bool Lost = false;
  std::atomic<bool> Quit{false};

  ~Shared() {
    for (const HANDLE event : {Data, Space, ReadDone, Finished})
      if (event != nullptr) CloseHandle(event);
  }
};

namespace {

bool Carrier_Up(HANDLE port) {
  DWORD status = 0;
  return GetCommModemStatus(port, &status) && (status & MS_RLSD_ON) != 0;
}

void Read_Ahead(const std::shared_ptr<HandleLine::Shared>& line) {
  std::string chunk(16 * 1024, '\0');
  std::uint64_t at = 0;
  for (;;) {
    WaitForSingleObject(line->Space, INFINITE);
    if (line->Quit) break;
    DWORD got = 0;
    bool lost = !Transfer(false, line->In, line->ReadDone, at, chunk.data(), static_cast<DWORD>(chunk.size()), got);
    // A COM port's read that found nothing is its timeout; anything else says end of input.
    if (!lost && got == 0 && !line->ComPort) lost = true;
    if (line->WatchCarrier && !Carrier_Up(line->In)) lost = true;
    at += got;
    const std::lock_guard<std::mutex> hold(line->Lock);
    line->Buffer.append(chunk.data(), got);
    line->Lost = lost;
    if (line->Buffer.size() >= ReadAhead) ResetEvent(line->Space);
    if (!line->Buffer.empty() || lost) SetEvent(line->Data);
    if (lost) break;
  }
  SetEvent(line->Finished);
}

}  // namespace

std::unique_ptr<HandleLine> HandleLine::Open(HANDLE in, HANDLE out, std::string& error) {
  if (in == nullptr || in == INVALID_HANDLE_VALUE || out == nullptr || out == INVALID_HANDLE_VALUE) {
    error = "there is no line: no handle was given and standard input or output is missing";
    return nullptr;
  }
  auto shared = std::make_shared<Shared>();
  shared->In = in;
  HANDLE writeDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (shared->Data == nullptr || shared->Space == nullptr || shared->ReadDone == nullptr || shared->Finished == nullptr ||
      writeDone == nullptr) {
    error = "the line cannot be watched (" + Win32_Error_Text(GetLastError()) + ")";
    if (writeDone != nullptr) CloseHandle(writeDone);
    return nullptr;
  }
  std::unique_ptr<HandleLine> line(new HandleLine(shared, out));
  line->WriteDone_ = writeDone;
  if (in == out && GetCommTimeouts(in, &line->OldTimeouts_)) {
    line->IsComPort_ = true;
    shared->ComPort = true;
    shared->WatchCarrier = Carrier_Up(in);
    COMMTIMEOUTS timeouts{};
    // Whatever has come at once; else the first byte within ComReadMs.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = ComReadMs;
    timeouts.WriteTotalTimeoutConstant = ComWriteMs;
    if (!SetCommTimeouts(in, &timeouts)) {
      error = "the COM port cannot be set up (" + Win32_Error_Text(GetLastError()) + ")";
      line->IsComPort_ = false;
      return nullptr;
    }
  }
  std::thread(Read_Ahead, shared).detach();
  return line;
}

HandleLine::HandleLine(std::shared_ptr<Shared> shared, HANDLE out) : Shared_(std::move(shared)), Out_(out) {}

HandleLine::~HandleLine() {
  Shared_->Quit = true;
  SetEvent(Shared_->Space);
  // A COM port's reader is back within its read timeout; a pipe's may wait for bytes that
  // never come, and ends with dsz.
  if (IsComPort_) {
    WaitForSingleObject(Shared_->Finished, 10 * ComReadMs);
    SetCommTimeouts(Shared_->In, &OldTimeouts_);
  }
  CloseHandle(WriteDone_);
}

Line::Ready HandleLine::Wait(bool wantWrite, std::uint32_t timeoutMs) {
  const auto now = [&] {
    const std::lock_guard<std::mutex> hold(Shared_->Lock);
    Ready ready;
    ready.Readable = !Shared_->Buffer.empty() || Shared_->Lost;
    // Writes wait until the handle has taken them.
    ready.Writable = wantWrite;
    return ready;
  };
  if (Host_Stop() != HostStop::None) return {};
  Ready ready = now();
  if (ready.Readable || ready.Writable) return ready;
  const HANDLE events[] = {Shared_->Data, ConsoleStops::Event()};
  WaitForMultipleObjects(2, events, FALSE, timeoutMs);
  if (Host_Stop() != HostStop::None) return {};
  return now();
}

std::int64_t HandleLine::Read(std::uint8_t* data, std::size_t size) {
  const std::lock_guard<std::mutex> hold(Shared_->Lock);
  std::string& buffer = Shared_->Buffer;
  if (buffer.empty()) return Shared_->Lost ? -1 : 0;
  const std::size_t taken = std::min(size, buffer.size());
  std::copy_n(buffer.data(), taken, data);
  buffer.erase(0, taken);
  if (buffer.size() < ReadAhead) SetEvent(Shared_->Space);
  if (buffer.empty() && !Shared_->Lost) ResetEvent(Shared_->Data);
  return static_cast<std::int64_t>(taken);
}

std::int64_t HandleLine::Write(const std::uint8_t* data, std::size_t size) {
  DWORD put = 0;
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20));
  if (!Transfer(true, Out_, WriteDone_, WriteAt_, const_cast<std::uint8_t*>(data), chunk, put)) return -1;
  WriteAt_ += put;
  return put;
}

}  // namespace dsz
