// Windows side of the caller's line: an inherited Winsock socket (duplicated to this process
// first, as inherited sockets work nowhere else reliably), a COM port handle, or standard
// input and output; the console's close and break events stand in for the hang-up signals.
#include "doorkit/connection.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>

#include "platform/environment.h"
#include "platform/windows/inherited_socket.h"

namespace doorkit {
namespace {

std::atomic<bool> Hangup{false};
std::atomic<int> HangupCount{0};
// The handler runs in a thread of its own: when the last event came, in steady-clock ticks.
std::atomic<std::chrono::steady_clock::rep> HangupAt{0};

// Hosts close the door's console on a hang-up; the handler's return would end the process
// at once, so it waits there while the main thread runs the exit path.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  HangupAt = std::chrono::steady_clock::now().time_since_epoch().count();
  Hangup = true;
  ++HangupCount;
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(10000);
  return TRUE;
}

bool StartWinsock() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

enum class LineKind { None, Socket, Serial, Pipe, Console, File };

constexpr char LineHandleVariable[] = "DSZ_HANDLE";

SOCKET AsSocket(LineHandle line) { return static_cast<SOCKET>(line); }
HANDLE AsHandle(LineHandle line) { return reinterpret_cast<HANDLE>(line); }

LineKind KindOfStandardHandle(HANDLE handle) {
  switch (GetFileType(handle)) {
    case FILE_TYPE_PIPE: return LineKind::Pipe;
    case FILE_TYPE_CHAR: {
      // NUL and other devices read as a file does: their end is the line's.
      DWORD mode = 0;
      DCB settings{};
      settings.DCBlength = sizeof settings;
      if (GetConsoleMode(handle, &mode)) return LineKind::Console;
      return GetCommState(handle, &settings) ? LineKind::Serial : LineKind::File;
    }
    case FILE_TYPE_DISK: return LineKind::File;
    default: return LineKind::None;
  }
}

}  // namespace

struct Connection::Side {
  LineKind Kind = LineKind::None;
  LineKind WriteKind = LineKind::None;
  HANDLE Event = nullptr;          // for a COM port's overlapped reads and writes
  bool WatchCarrier = false;       // the port's carrier (DCD) was up when the door got it
  COMMTIMEOUTS HostTimeouts{};     // the port's timeouts as the host set them, given back
  bool TimeoutsSaved = false;
  DWORD ConsoleInMode = 0, ConsoleOutMode = 0;
  bool ConsoleModesSaved = false;

  // A serial port taken as the line: its carrier and the host's timeouts as they are now.
  void TakePort(HANDLE port) {
    Kind = WriteKind = LineKind::Serial;
    Event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A cable without the carrier wired never raises it; only one that goes down counts.
    DWORD modem = 0;
    WatchCarrier = GetCommModemStatus(port, &modem) && (modem & MS_RLSD_ON) != 0;
    TimeoutsSaved = GetCommTimeouts(port, &HostTimeouts) != 0;
  }
};

void InstallConnectionSignals() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

bool HangupSignalled() { return Hangup; }

void PassHangupOn(int pid, int& passedOn) {
  // The program shares the console and had the event too; it is given time to end itself.
  constexpr auto Grace = std::chrono::seconds(3);
  const std::chrono::steady_clock::time_point at{std::chrono::steady_clock::duration{HangupAt.load()}};
  if (HangupCount == passedOn || std::chrono::steady_clock::now() - at < Grace) return;
  passedOn = HangupCount;
  if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid))) {
    TerminateProcess(process, 129);
    CloseHandle(process);
  }
}

Connection::Connection() : Side_(std::make_unique<Side>()) {}

Connection::~Connection() { Release(); }

void Connection::OpenStandardIo() {
  Read_ = reinterpret_cast<LineHandle>(GetStdHandle(STD_INPUT_HANDLE));
  Write_ = reinterpret_cast<LineHandle>(GetStdHandle(STD_OUTPUT_HANDLE));
  Owned_ = false;
  Side_->Kind = KindOfStandardHandle(AsHandle(Read_));
  Side_->WriteKind = KindOfStandardHandle(AsHandle(Write_));
  if (Side_->Kind == LineKind::None) {
    Read_ = Write_ = -1;
    return;
  }
  if (Side_->Kind == LineKind::Console) EnterRawMode(Read_);
  if (Side_->Kind == LineKind::Serial) Side_->TakePort(AsHandle(Read_));
}

bool Connection::OpenInherited(int commType, int number) {
  if (number <= 0) return false;
  if (commType == 2) {
    if (!StartWinsock()) return false;
    int error = 0;
    const SOCKET own = platform::Own_Copy_Of_Socket(static_cast<std::uint64_t>(number), error);
    if (own == INVALID_SOCKET) return false;
    OpenConnected(static_cast<LineHandle>(own));
    return true;
  }
  HANDLE port = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(number));
  DCB settings{};
  settings.DCBlength = sizeof settings;
  if (commType != 1 || GetFileType(port) != FILE_TYPE_CHAR || !GetCommState(port, &settings)) return false;
  OpenDescriptor(reinterpret_cast<LineHandle>(port));
  Owned_ = false;  // the host's handle: the host closes it
  Side_->TakePort(port);
  return true;
}


void Connection::OpenConnected(LineHandle socket) {
  OpenDescriptor(socket);
  Socket_ = true;
  Side_->Kind = Side_->WriteKind = LineKind::Socket;
  // Keys and screen updates are small writes; the caller should not wait for them.
  const BOOL on = TRUE;
  setsockopt(AsSocket(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

void Connection::OpenDescriptor(LineHandle line) {
  Read_ = Write_ = line;
  Owned_ = true;
}

bool Connection::SharesStandardError() const {
  if (Side_->Kind != LineKind::Pipe && Side_->Kind != LineKind::Console) return false;
  HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error == nullptr || error == INVALID_HANDLE_VALUE) return false;
  // A host that gave the door one console or pipe for all three: two handles of one object
  // cannot be told apart here, so a shared kind counts as shared.
  return KindOfStandardHandle(error) == Side_->WriteKind;
}

void Connection::HandTo(platform::ChildIo& io) const {
  if (!IsOpen() || (Side_->Kind != LineKind::Socket && Side_->Kind != LineKind::Serial)) {
    platform::Unset_Environment(LineHandleVariable);
    return;
  }
  io.LineHandle = static_cast<std::uint64_t>(Read_);
  platform::Set_Environment(LineHandleVariable, std::to_string(static_cast<std::uint64_t>(Read_)));
}

void Connection::EnterRawMode(LineHandle line) {
  HANDLE input = AsHandle(line);
  HANDLE output = AsHandle(Write_);
  if (!Side_->ConsoleModesSaved) {
    if (!GetConsoleMode(input, &Side_->ConsoleInMode)) return;
    GetConsoleMode(output, &Side_->ConsoleOutMode);
    Side_->ConsoleModesSaved = true;
  }
  // Keys as they come, no echo, Ctrl+C a byte like any other; the caller's escapes shown.
  SetConsoleMode(input, Side_->ConsoleInMode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT));
  SetConsoleMode(output, Side_->ConsoleOutMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void Connection::ReapplyRawMode() {
  if (Side_->ConsoleModesSaved) EnterRawMode(Read_);
}

void Connection::RestoreTerminal() {
  if (!Side_->ConsoleModesSaved) return;
  SetConsoleMode(AsHandle(Read_), Side_->ConsoleInMode);
  SetConsoleMode(AsHandle(Write_), Side_->ConsoleOutMode);
  Side_->ConsoleModesSaved = false;
}

int Connection::ReadSome(char* buffer, int size, int timeoutMs) {
  // Waits are cut into slices, so that a console event is seen within one.
  constexpr int SliceMs = 50;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    const long long remaining = std::max<long long>(left.count(), 0);
    const int slice = timeoutMs < 0 ? SliceMs : static_cast<int>(std::min<long long>(remaining, SliceMs));
    switch (Side_->Kind) {
      case LineKind::Socket: {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(AsSocket(Read_), &readable);
        timeval wait{0, slice * 1000};
        const int ready = select(0, &readable, nullptr, nullptr, &wait);
        if (ready == SOCKET_ERROR) {
          Lost_ = true;
          return 0;
        }
        if (ready > 0) {
          const int n = recv(AsSocket(Read_), buffer, size, 0);
          if (n > 0) return n;
          if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) Lost_ = true;
          return 0;
        }
        break;
      }
      case LineKind::Serial: {
        HANDLE port = AsHandle(Read_);
        DWORD modem = 0;
        if (Side_->WatchCarrier && GetCommModemStatus(port, &modem) && (modem & MS_RLSD_ON) == 0) {
          Lost_ = true;
          return 0;
        }
        // A byte, or the slice's end: whatever came in by then is returned.
        COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, static_cast<DWORD>(slice > 0 ? slice : 1), 0, 1000};
        SetCommTimeouts(port, &timeouts);
        OVERLAPPED overlapped{};
        overlapped.hEvent = Side_->Event;
        DWORD got = 0;
        if (!ReadFile(port, buffer, static_cast<DWORD>(size), &got, &overlapped) &&
            (GetLastError() != ERROR_IO_PENDING || !GetOverlappedResult(port, &overlapped, &got, TRUE))) {
          Lost_ = true;
          return 0;
        }
        if (got > 0) return static_cast<int>(got);
        break;
      }
      case LineKind::Pipe: {
        DWORD available = 0;
        if (!PeekNamedPipe(AsHandle(Read_), nullptr, 0, nullptr, &available, nullptr)) {
          Lost_ = true;  // the writer closed its end
          return 0;
        }
        if (available > 0) {
          DWORD got = 0;
          if (!ReadFile(AsHandle(Read_), buffer, std::min<DWORD>(available, static_cast<DWORD>(size)), &got, nullptr) ||
              got == 0) {
            Lost_ = true;
            return 0;
          }
          return static_cast<int>(got);
        }
        Sleep(static_cast<DWORD>(std::min(slice, 10)));
        break;
      }
      case LineKind::Console: {
        HANDLE input = AsHandle(Read_);
        if (WaitForSingleObject(input, static_cast<DWORD>(slice)) == WAIT_OBJECT_0) {
          // Key presses only, as the console's code page has them; the rest is taken away.
          INPUT_RECORD records[64];
          DWORD count = 0;
          if (!ReadConsoleInputA(input, records, std::min<DWORD>(64, static_cast<DWORD>(size)), &count)) {
            Lost_ = true;
            return 0;
          }
          int n = 0;
          for (DWORD i = 0; i < count; ++i)
            if (records[i].EventType == KEY_EVENT && records[i].Event.KeyEvent.bKeyDown &&
                records[i].Event.KeyEvent.uChar.AsciiChar != 0)
              buffer[n++] = records[i].Event.KeyEvent.uChar.AsciiChar;
          if (n > 0) return n;
        }
        break;
      }
      case LineKind::File: {
        DWORD got = 0;
        if (!ReadFile(AsHandle(Read_), buffer, static_cast<DWORD>(size), &got, nullptr) || got == 0) Lost_ = true;
        return static_cast<int>(got);
      }
      case LineKind::None:
        return 0;
    }
    if (HangupSignalled() || timeoutMs == 0 || (timeoutMs > 0 && left.count() <= slice)) return 0;
  }
}

void Connection::Pause(int timeoutMs) {
  for (int left = timeoutMs; left > 0 && !HangupSignalled(); left -= 50) Sleep(static_cast<DWORD>(std::min(left, 50)));
}

void Connection::WriteRaw(std::string_view bytes) {
  while (!bytes.empty() && IsOpen() && !Lost_) {
    const int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 16384));
    int n = -1;
    if (Side_->WriteKind == LineKind::Socket) {
      // A caller who reads no more fills the line; the wait for room keeps an eye on hang-ups.
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(AsSocket(Write_), &writable);
      timeval wait{0, 100 * 1000};
      const int ready = select(0, nullptr, &writable, nullptr, &wait);
      if (ready == 0) {
        if (HangupSignalled()) return;
        continue;
      }
      n = ready > 0 ? send(AsSocket(Write_), bytes.data(), chunk, 0) : -1;
      if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) continue;
    } else {
      OVERLAPPED overlapped{};
      overlapped.hEvent = Side_->Event;
      DWORD written = 0;
      HANDLE out = AsHandle(Write_);
      const bool serial = Side_->WriteKind == LineKind::Serial;
      if (WriteFile(out, bytes.data(), static_cast<DWORD>(chunk), &written, serial ? &overlapped : nullptr) ||
          (serial && GetLastError() == ERROR_IO_PENDING && GetOverlappedResult(out, &overlapped, &written, TRUE)))
        n = static_cast<int>(written);
      // A serial port's write timeout with nothing gone: flow control holds the line.
      if (n == 0 && serial) {
        if (HangupSignalled()) return;
        continue;
      }
    }
    if (n <= 0) {
      Lost_ = true;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Connection::Drain() {
  if (IsOpen() && !Lost_ && Side_->WriteKind == LineKind::Serial) FlushFileBuffers(AsHandle(Write_));
}

void Connection::Release() {
  RestoreTerminal();
  if (Owned_ && Side_->Kind == LineKind::Socket) closesocket(AsSocket(Read_));
  if (Side_->TimeoutsSaved) SetCommTimeouts(AsHandle(Read_), &Side_->HostTimeouts);
  if (Side_->Event != nullptr) CloseHandle(Side_->Event);
  *Side_ = Side{};
  Read_ = Write_ = -1;
  Owned_ = false;
  Socket_ = false;
}

}  // namespace doorkit
