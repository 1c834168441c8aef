/*
 * Runs the Windows side of dsz against real system objects: a loopback TCP connection, anonymous
 * pipes and files in a temporary folder. The line tests open a socket or a pair of handles as a
 * Line, pass bytes both ways through Wait, Read and Write, and look at how the end of the input
 * shows. Sockets and handles stay the test's own, so a Line must be gone before they are closed.
 * The file tests open listed names by index through FileReader and read at chosen offsets.
 */
#include "tools/dsz/windows/windows_line.h"  // first: Windows' own headers in their order

#include <gtest/gtest.h>
#include <ws2tcpip.h>

#include <string>

#include "tools/dsz/caller_line.h"
#include "tools/dsz/file_reader.h"

namespace dsz {
namespace {

// Both ends of a TCP connection on 127.0.0.1: the host's end of the caller's line and the
// caller's.
struct TcpPair {
  // INVALID_SOCKET marks an end with nothing to close. A test that closes an end itself must set
  // it back to this, or the destructor would close the same number again.
  SOCKET Host = INVALID_SOCKET;
  SOCKET Caller = INVALID_SOCKET;

  TcpPair() {
    WSADATA wsa;
    // Winsock must be started before the first socket call; the destructor balances this with
    // WSACleanup after closing both ends.
    WSAStartup(MAKEWORD(2, 2), &wsa);
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    // Binding to port 0 lets Windows choose a free port, and connect needs the number chosen.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    Caller = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    connect(Caller, reinterpret_cast<sockaddr*>(&address), sizeof address);
    Host = accept(listener, nullptr, nullptr);
    // The accepted socket does not depend on the listener, which can go as soon as the one
    // connection is made.
    closesocket(listener);
  }
  ~TcpPair() {
    if (Host != INVALID_SOCKET) closesocket(Host);
    if (Caller != INVALID_SOCKET) closesocket(Caller);
    WSACleanup();
  }
};

// Gives up after 100 rounds of at most 100 ms of waiting each, about ten seconds, so a broken line
// fails the test instead of hanging it. The result may be shorter than asked for when the line is
// lost, or longer when more had arrived.
std::string Read_All(Line& line, std::size_t want) {
  std::string got;
  for (int round = 0; round < 100 && got.size() < want; ++round) {
    if (!line.Wait(false, 100).Readable) continue;
    std::uint8_t buffer[4096];
    const std::int64_t n = line.Read(buffer, sizeof buffer);
    if (n < 0) break;
    got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
  }
  return got;
}

std::int64_t Write_Text(Line& line, const std::string& text) {
  return line.Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Reads until the line is lost; false when it never says so.
bool Lost_After_Reading(Line& line) {
  for (int round = 0; round < 100; ++round) {
    if (!line.Wait(false, 100).Readable) continue;
    // What was still waiting is read and dropped, since the loss shows only after the last bytes.
    std::uint8_t buffer[4096];
    if (line.Read(buffer, sizeof buffer) < 0) return true;
  }
  return false;
}

DWORD No_Delay(SOCKET socket) {
  // Starts at 7, neither off nor on, so a call that stored nothing cannot pass for either setting.
  DWORD value = 7;
  int size = sizeof value;
  EXPECT_EQ(getsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&value), &size), 0);
  return value;
}

// The host's socket, handed over by its number as DSZ_HANDLE says it, carries both ways;
// a caller hanging up is the line lost once what it sent is read; and the host gets its
// socket back as it was: blocking, with Nagle's delay, and still connected.
TEST(DszWindowsLine, AnInheritedSocketIsTheLineAndIsGivenBackAsItWas) {
  TcpPair pair;
  ASSERT_NE(pair.Host, INVALID_SOCKET);
  ASSERT_EQ(No_Delay(pair.Host), 0u);
  _wputenv_s(L"DSZ_HANDLE", std::to_wstring(pair.Host).c_str());
  {
    std::string error;
    // With no handle number passed in, the number comes from DSZ_HANDLE. The block ends the line's
    // life before the checks that the socket was given back.
    std::unique_ptr<Line> line = Open_Caller_Line(std::nullopt, error);
    ASSERT_NE(line, nullptr) << error;
    EXPECT_EQ(No_Delay(pair.Host), 1u);
    EXPECT_FALSE(line->Wait(false, 20).Readable);
    EXPECT_TRUE(line->Wait(true, 20).Writable);
    // The literal is split because B00 are hex digits and would be taken into the \x18 escape. It
    // makes 2 + 1 + 3 = 6 bytes.
    EXPECT_EQ(Write_Text(*line, "**\x18" "B00"), 6);
    char got[16] = {};
    EXPECT_EQ(recv(pair.Caller, got, sizeof got, 0), 6);
    EXPECT_EQ(std::string(got, 6), "**\x18" "B00");
    send(pair.Caller, "\xff\xfb\x01 rz", 6, 0);
    // The bytes 0xFF 0xFB 0x01 are a telnet command, and they arrive untouched: this line does no
    // telnet decoding.
    EXPECT_EQ(Read_All(*line, 6), "\xff\xfb\x01 rz");
  }
  EXPECT_EQ(No_Delay(pair.Host), 0u);
  u_long pending = 0;
  // The call succeeds only on a socket that is still open, so it shows that the line did not close
  // the host's.
  EXPECT_EQ(ioctlsocket(pair.Host, FIONREAD, &pending), 0);
  // Blocking again: a send the peer reads and a recv that waits for the caller's bytes.
  EXPECT_EQ(send(pair.Host, "back", 4, 0), 4);
  char got[8] = {};
  EXPECT_EQ(recv(pair.Caller, got, sizeof got, 0), 4);
  send(pair.Caller, "x", 1, 0);
  EXPECT_EQ(recv(pair.Host, got, sizeof got, 0), 1);

  std::string error;
  // This time the number is passed in directly. The line is declared after the pair and so is
  // destroyed first, while the host's socket is still open to be restored.
  std::unique_ptr<Line> line = Open_Caller_Line(static_cast<std::uint64_t>(pair.Host), error);
  ASSERT_NE(line, nullptr) << error;
  send(pair.Caller, "last", 4, 0);
  closesocket(pair.Caller);
  pair.Caller = INVALID_SOCKET;
  EXPECT_EQ(Read_All(*line, 4), "last");
  EXPECT_TRUE(Lost_After_Reading(*line));
  _wputenv_s(L"DSZ_HANDLE", L"");
}

TEST(DszWindowsLine, AHandleThatIsNoLineIsRefused) {
  // Digits at the start are not enough; the whole text has to be a number.
  _wputenv_s(L"DSZ_HANDLE", L"12x");
  std::string error;
  EXPECT_EQ(Open_Caller_Line(std::nullopt, error), nullptr);
  EXPECT_EQ(error, "DSZ_HANDLE=12x is not a handle number");
  _wputenv_s(L"DSZ_HANDLE", L"");
  // Making an event and closing it yields a number in the form Windows gives out, but with nothing
  // open behind it.
  const HANDLE closed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  CloseHandle(closed);
  const std::uint64_t number = reinterpret_cast<std::uintptr_t>(closed);
  EXPECT_EQ(Open_Caller_Line(number, error), nullptr);
  EXPECT_EQ(error, "the handle " + std::to_string(number) + " is not open in dsz (the host must let dsz inherit it)");
}

// A pipe's bytes come through the reader thread in order, and its end is the line lost.
TEST(DszWindowsLine, AHandleLineReadsAheadAndTellsTheEnd) {
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(CreatePipe(&read, &write, nullptr, 0));
  HANDLE outRead = nullptr, outWrite = nullptr;
  // The 64 KiB buffer lets the three bytes written below fit before anyone reads them, as the same
  // thread does both.
  ASSERT_TRUE(CreatePipe(&outRead, &outWrite, nullptr, 1 << 16));
  std::string error;
  // Not a socket: Open says so without an error.
  EXPECT_EQ(SocketLine::Open(reinterpret_cast<std::uintptr_t>(read), error), nullptr);
  // A null line with an empty error means "not a socket", which a caller can tell apart from a
  // socket that failed to open.
  EXPECT_EQ(error, "");
  std::unique_ptr<HandleLine> line = HandleLine::Open(read, outWrite, error);
  ASSERT_NE(line, nullptr) << error;
  std::string sent;
  // The numbers 0 to 2999 with their commas make 10890 + 3000 = 13890 bytes, so Read_All needs at
  // least four reads of its 4096-byte buffer, and a lost or swapped piece would show.
  for (int i = 0; i < 3000; ++i) sent += std::to_string(i) + ",";
  DWORD put = 0;
  // WriteFile may wait until the pipe is drained. This thread reads only afterwards, so it is the
  // line's reader thread that lets the call return.
  ASSERT_TRUE(WriteFile(write, sent.data(), static_cast<DWORD>(sent.size()), &put, nullptr));
  EXPECT_EQ(Read_All(*line, sent.size()), sent);
  // This was the only write end, so the reader now meets the end of the pipe. Output has a handle
  // of its own and still works after it.
  CloseHandle(write);
  EXPECT_TRUE(Lost_After_Reading(*line));
  EXPECT_EQ(Write_Text(*line, "out"), 3);
  char got[4] = {};
  ASSERT_TRUE(ReadFile(outRead, got, 3, &put, nullptr));
  EXPECT_EQ(std::string(got, put), "out");
  // The line goes before its handles, because its reader thread uses the read end.
  line.reset();
  for (const HANDLE handle : {read, outRead, outWrite}) CloseHandle(handle);
}

class DszWindowsFiles : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id keeps test processes that run at the same time out of each other's folders.
    Folder_ = std::wstring(temp) + L"dsz-files-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(Folder_.c_str(), nullptr));
  }
  void TearDown() override {
    // RemoveDirectoryW removes only an empty folder, so the files go first.
    for (const std::wstring& file : Made_) DeleteFileW(file.c_str());
    RemoveDirectoryW(Folder_.c_str());
  }
  // Writes data starting at offset at. An offset past the end stretches the file, which then has a
  // size of at plus the length of data.
  std::wstring Make(const std::wstring& name, const std::string& data, std::uint64_t at = 0) {
    const std::wstring path = Folder_ + L"\\" + name;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER offset;
    offset.QuadPart = static_cast<LONGLONG>(at);
    SetFilePointerEx(file, offset, nullptr, FILE_BEGIN);
    DWORD put = 0;
    WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &put, nullptr);
    // The file was opened with no sharing, so it must be closed before a FileReader can open it.
    CloseHandle(file);
    Made_.push_back(path);
    return path;
  }
  static std::string Utf8(const std::wstring& text) {
    // One UTF-16 unit needs at most three bytes in UTF-8, and a surrogate pair needs four for its
    // two units, so this room is enough. The count returned then trims the string.
    std::string out(text.size() * 3, '\0');
    out.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                                             out.data(), static_cast<int>(out.size()), nullptr, nullptr)));
    return out;
  }

  std::wstring Folder_;
  std::vector<std::wstring> Made_;
};

// Names as lists give them: UTF-8, or code page 437 bytes as the queue stores them (0x82 é);
// the receiver is told the last part of the path as it was given.
TEST_F(DszWindowsFiles, FilesOpenByTheirNamesAndReadAtAnyOffset) {
  Make(L"caf\u00e9.txt", "coffee");
  const std::string folder = Utf8(Folder_);
  // Both names lead to the one file made above. A lone 0x82 is not valid UTF-8, which is what
  // tells the second name apart as code page 437; it also uses a forward slash.
  FileReader files({folder + "\\caf\xc3\xa9.txt", folder + "/caf\x82.txt"});
  for (const std::size_t index : {0u, 1u}) {
    const std::optional<zmodem::FileInfo> info = files.Open(index);
    ASSERT_TRUE(info) << files.Failure();
    EXPECT_EQ(info->Size, 6u);
    EXPECT_EQ(info->Name, index == 0 ? "caf\xc3\xa9.txt" : "caf\x82.txt");
    EXPECT_GT(info->ModifiedTime, 1500000000);
    std::uint8_t data[8] = {};
    // Reading 8 bytes from offset 2 of a 6-byte file returns the 4 that are left.
    EXPECT_EQ(files.Read(2, data, sizeof data), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 4), "ffee");
  }
}

TEST_F(DszWindowsFiles, SizesAboveFourGigabytes) {
  // This is 4294967306. Cut to 32 bits it would be 10, so a size or offset narrowed on the way
  // would give a wrong answer below.
  const std::uint64_t at = (std::uint64_t{1} << 32) + 10;
  Make(L"huge.bin", "end", at);
  FileReader files({Utf8(Folder_) + "\\huge.bin"});
  const std::optional<zmodem::FileInfo> info = files.Open(0);
  ASSERT_TRUE(info) << files.Failure();
  EXPECT_EQ(info->Size, at + 3);
  std::uint8_t data[8] = {};
  // Only "nd" lies from the second byte of "end" on, so a buffer of 8 gets 2.
  EXPECT_EQ(files.Read(at + 1, data, sizeof data), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), 2), "nd");
}

TEST_F(DszWindowsFiles, OnlyFilesOnDiskAreSent) {
  Make(L"empty.txt", "");
  const std::string folder = Utf8(Folder_);
  // NUL and COM1 are reserved device names, and COM1 counts as one even with a folder and an
  // extension. No COM1.txt is made here, yet the answer is that it is no regular file, not that it
  // is missing.
  FileReader files({folder + "\\empty.txt", folder, "NUL", folder + "\\missing.txt", folder + "\\COM1.txt"});
  const std::optional<zmodem::FileInfo> empty = files.Open(0);
  ASSERT_TRUE(empty) << files.Failure();
  EXPECT_EQ(empty->Size, 0u);
  EXPECT_FALSE(files.Open(1));
  EXPECT_EQ(files.Failure(), "it is a folder");
  EXPECT_FALSE(files.Open(2));
  EXPECT_EQ(files.Failure(), "it is not a regular file");
  EXPECT_FALSE(files.Open(3));
  EXPECT_NE(files.Failure(), "");
  EXPECT_FALSE(files.Open(4));
  EXPECT_EQ(files.Failure(), "it is not a regular file");
  // Index 5 is one past the five names, and Open answers it with nothing.
  EXPECT_FALSE(files.Open(5));
}

}  // namespace
}  // namespace dsz
