// A Windows BBS host as the whole-program tests need one: it takes one telnet caller on
// 127.0.0.1, negotiates as telnet hosts do, writes DOOR32.SYS with comm type 2 and the
// caller's socket handle, runs a door program with that handle inherited, and hangs up
// when the program ends.
//
//   host_standin PORT DROPFOLDER NODE -- PROGRAM ARG...
//
// PORT 0 takes any free port. "listening on N" and a newline go to standard output once
// the port is open. A PORT of COMn is a serial caller instead: the port is opened (as
// wine maps it, e.g. to a pty), DOOR32.SYS says comm type 1 with the port's handle, and
// "opened COMn" goes to standard output; no telnet then. In an ARG, %H becomes the socket handle's number, %D the drop file's
// path and %N the node. The caller named in the drop file comes from HOST_STANDIN_NAME and
// HOST_STANDIN_HANDLE (default "DEMO USER" and "Demo"); HOST_STANDIN_SPEED, _MINUTES and
// _EMULATION give lines 3, 9 and 10 (default 14400, 60, 1).
// Exit code: the program's; 2 for a bad command line; 125 when the host itself failed.
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitHostFailed = 125;
// A test that starts the host and never calls must not leave it waiting for ever.
constexpr int AcceptSeconds = 30;
// How long the caller has to answer the negotiation before the door starts anyway.
constexpr DWORD NegotiationMillis = 1000;

constexpr unsigned char IAC = 255, DONT = 254, DO = 253, WONT = 252, WILL = 251, SB = 250, SE = 240;
constexpr unsigned char BINARY = 0, ECHO = 1, SGA = 3, NAWS = 31;

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

int Fail(const std::string& what, DWORD error) {
  std::fprintf(stderr, "host_standin: %s (error %lu)\n", what.c_str(), static_cast<unsigned long>(error));
  return ExitHostFailed;
}

std::wstring Setting(const wchar_t* name, const wchar_t* otherwise) {
  const wchar_t* value = _wgetenv(name);
  return value != nullptr && *value != L'\0' ? value : otherwise;
}

// One argument quoted the way the C runtime's command-line parser splits it again.
std::wstring Quoted(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

std::wstring Replace_Marks(const std::wstring& arg, const std::wstring& handle, const std::wstring& drop,
                           const std::wstring& node) {
  std::wstring out;
  for (std::size_t at = 0; at < arg.size(); ++at) {
    if (arg[at] == L'%' && at + 1 < arg.size()) {
      const wchar_t mark = arg[at + 1];
      const std::wstring* with = mark == L'H' ? &handle : mark == L'D' ? &drop : mark == L'N' ? &node : nullptr;
      if (with != nullptr) {
        out += *with;
        ++at;
        continue;
      }
    }
    out += arg[at];
  }
  return out;
}

bool Send_All(SOCKET sock, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const int sent = send(sock, bytes.data() + at, static_cast<int>(bytes.size() - at), 0);
    if (sent <= 0) return false;
    at += static_cast<std::size_t>(sent);
  }
  return true;
}

// Asks for the modes BBS hosts ask for and reads the caller's answers, so that they do not
// reach the door: until each option is answered (a window size's subnegotiation read to
// its end) or the time is up. A caller without telnet answers nothing.
bool Negotiate(SOCKET sock) {
  const unsigned char ask[] = {IAC, WILL, ECHO, IAC, WILL, SGA,    IAC, DO, SGA,
                               IAC, WILL, BINARY, IAC, DO, BINARY, IAC, DO, NAWS};
  if (!Send_All(sock, std::string(reinterpret_cast<const char*>(ask), sizeof ask))) return false;
  enum class State { Data, Iac, Option, Sub, SubIac } state = State::Data;
  int answers = 0;
  const DWORD start = GetTickCount();
  while (answers < 6 || state != State::Data) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= NegotiationMillis) break;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(sock, &readable);
    const DWORD left = NegotiationMillis - spent;
    timeval wait{static_cast<long>(left / 1000), static_cast<long>(left % 1000 * 1000)};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) break;
    // One byte at a time: nothing after the last answer may be taken from the door.
    unsigned char byte = 0;
    if (recv(sock, reinterpret_cast<char*>(&byte), 1, 0) != 1) return false;
    switch (state) {
      case State::Data: state = byte == IAC ? State::Iac : State::Data; break;
      case State::Iac:
        state = byte == SB ? State::Sub : byte >= WILL && byte <= DONT ? State::Option : State::Data;
        break;
      case State::Option:
        ++answers;
        state = State::Data;
        break;
      case State::Sub: state = byte == IAC ? State::SubIac : State::Sub; break;
      case State::SubIac: state = byte == SE ? State::Data : State::Sub; break;
    }
  }
  return true;
}

bool Write_Drop_File(const std::wstring& path, const wchar_t* commType, std::uintptr_t handle, const std::wstring& node) {
  const std::wstring lines[] = {commType,
                                std::to_wstring(static_cast<unsigned long long>(handle)),
                                Setting(L"HOST_STANDIN_SPEED", L"14400"),
                                L"GIVRO TEST",
                                L"1",
                                Setting(L"HOST_STANDIN_NAME", L"DEMO USER"),
                                Setting(L"HOST_STANDIN_HANDLE", L"Demo"),
                                L"20",
                                Setting(L"HOST_STANDIN_MINUTES", L"60"),
                                Setting(L"HOST_STANDIN_EMULATION", L"1"),
                                node};
  std::string text;
  for (const std::wstring& line : lines) text += Utf8(line) + "\r\n";
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) && written == text.size();
  return CloseHandle(file) && ok;
}

// The caller on 127.0.0.1:Port, telnet negotiated; INVALID_SOCKET when the host failed.
SOCKET Take_Caller(unsigned long port) {
  WSADATA wsa;
  if (const int error = WSAStartup(MAKEWORD(2, 2), &wsa); error != 0) {
    Fail("cannot start Winsock", static_cast<DWORD>(error));
    return INVALID_SOCKET;
  }
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<u_short>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    Fail("cannot listen on 127.0.0.1:" + std::to_string(port), WSAGetLastError());
    return INVALID_SOCKET;
  }
  std::printf("listening on %u\n", static_cast<unsigned>(ntohs(address.sin_port)));
  std::fflush(stdout);

  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(listener, &readable);
  timeval wait{AcceptSeconds, 0};
  const SOCKET caller = select(0, &readable, nullptr, nullptr, &wait) == 1 ? accept(listener, nullptr, nullptr) : INVALID_SOCKET;
  if (caller == INVALID_SOCKET) {
    Fail("no caller came", WSAGetLastError());
    return INVALID_SOCKET;
  }
  closesocket(listener);
  if (!Negotiate(caller)) {
    Fail("the caller left during the telnet negotiation", WSAGetLastError());
    closesocket(caller);
    return INVALID_SOCKET;
  }
  return caller;
}

// The serial port Name (COMn), raw 8N1, opened for the door to inherit.
HANDLE Open_Com_Port(const std::wstring& name) {
  SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE port = CreateFileW((L"\\\\.\\" + name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, &inherited, OPEN_EXISTING, 0, nullptr);
  if (port == INVALID_HANDLE_VALUE) {
    Fail("cannot open " + Utf8(name), GetLastError());
    return port;
  }
  DCB line{};
  line.DCBlength = sizeof line;
  GetCommState(port, &line);
  line.BaudRate = CBR_115200;
  line.fBinary = TRUE;
  line.fParity = FALSE;
  line.ByteSize = 8;
  line.Parity = NOPARITY;
  line.StopBits = ONESTOPBIT;
  line.fOutxCtsFlow = line.fOutxDsrFlow = line.fOutX = line.fInX = FALSE;
  line.fDtrControl = DTR_CONTROL_ENABLE;
  line.fRtsControl = RTS_CONTROL_ENABLE;
  SetCommState(port, &line);
  return port;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 6 || std::wstring(argv[4]) != L"--") {
    std::fputs("usage: host_standin PORT|COMn DROPFOLDER NODE -- PROGRAM ARG...\n", stderr);
    return ExitUsage;
  }
  const std::wstring where = argv[1];
  const bool serial = where.size() > 3 && _wcsnicmp(where.c_str(), L"COM", 3) == 0;
  wchar_t* end = nullptr;
  const unsigned long port = std::wcstoul(argv[1], &end, 10);
  if (!serial && (*end != L'\0' || port > 65535)) {
    std::fputs("host_standin: PORT is a number from 0 to 65535, or COMn\n", stderr);
    return ExitUsage;
  }
  std::wstring drop = argv[2];
  // The folder's own separator, so that a path given the Linux way stays one.
  const wchar_t separator = drop.find(L'\\') == std::wstring::npos && drop.find(L'/') != std::wstring::npos ? L'/' : L'\\';
  if (!drop.empty() && drop.back() != L'\\' && drop.back() != L'/') drop += separator;
  drop += L"DOOR32.SYS";
  const std::wstring node = argv[3];

  _setmode(_fileno(stdout), _O_BINARY);
  std::uintptr_t line = 0;
  if (serial) {
    const HANDLE com = Open_Com_Port(where);
    if (com == INVALID_HANDLE_VALUE) return ExitHostFailed;
    line = reinterpret_cast<std::uintptr_t>(com);
  } else {
    const SOCKET caller = Take_Caller(port);
    if (caller == INVALID_SOCKET) return ExitHostFailed;
    if (!SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
      return Fail("cannot make the caller's socket inheritable", GetLastError());
    line = caller;
  }
  if (!Write_Drop_File(drop, serial ? L"1" : L"2", line, node)) return Fail("cannot write " + Utf8(drop), GetLastError());
  if (serial) {
    std::printf("opened %s\n", Utf8(where).c_str());
    std::fflush(stdout);
  }

  const std::wstring handle = std::to_wstring(static_cast<unsigned long long>(line));
  std::wstring commandLine;
  for (int i = 5; i < argc; ++i) {
    if (!commandLine.empty()) commandLine += L' ';
    commandLine += Quoted(Replace_Marks(argv[i], handle, drop, node));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return Fail("cannot start " + Utf8(argv[5]), GetLastError());
  CloseHandle(process.hThread);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = ExitHostFailed;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  // The host takes the line back and hangs up.
  if (serial) {
    CloseHandle(reinterpret_cast<HANDLE>(line));
  } else {
    shutdown(static_cast<SOCKET>(line), SD_BOTH);
    closesocket(static_cast<SOCKET>(line));
    WSACleanup();
  }
  return static_cast<int>(code);
}
