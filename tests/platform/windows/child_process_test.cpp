/*
 * Runs a small helper program through Run_Program and checks what reaches it and what comes back:
 * arguments, exit codes, error codes, an inherited handle and the calls made while waiting. The
 * helper's first argument selects what it does, and its answer returns through a file, a pipe or
 * its exit code. Other tests look at the quoting of the command line and at the reasons given for
 * a program that cannot run. One test changes PATH for the whole process and puts it back
 * afterwards.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/environment.h"
#include "platform/windows/command_line.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::Read_File;
using test_support::TempFolder;
using test_support::Write_File;

// The helper program, built beside this test program.
std::string Echo() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring wide(path, length);
  wide = wide.substr(0, wide.find_last_of(L"\\/") + 1) + L"child_echo.exe";
  // A UTF-16 unit takes at most three bytes in UTF-8, so this is always room enough; the resize
  // then cuts the string to the length really written.
  std::string narrow(wide.size() * 3, '\0');
  narrow.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                             narrow.data(), static_cast<int>(narrow.size()), nullptr,
                                                             nullptr)));
  return narrow;
}

// Runs the helper with Args, its standard output in a file; returns what it wrote.
std::string Output_Of(const std::vector<std::string>& args, ChildResult& result) {
  TempFolder folder;
  const std::string out = folder / "out";
  const int fd = _open(out.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY, 0644);
  // An ASSERT cannot be used here, since it returns without a value and this function returns a
  // string.
  EXPECT_GE(fd, 0);
  result = Run_Program(Echo(), args, ChildIo{.StdOut = fd, .StdErr = ChildIo::Discard});
  _close(fd);
  // Run_Program comes back with the exit code, so the child has ended and its output is complete
  // by now.
  return Read_File(out);
}

TEST(WindowsChildProcessTest, EveryArgumentReachesTheChildWhole) {
  // The words cover what a command line can spoil: empty words, blanks at either end, quotes,
  // backslashes before a quote or at the end, and wildcards and %PATH%, which must arrive
  // unexpanded.
  const std::vector<std::string> words = {
      "plain",        "",          "two words", "it's \"quoted\"", "back\\slash", "trail\\",   "trail\\\\",
      "a\\\"b",       "\\\\\"",    "\"",        "*.*",            "%PATH%",      "^&|<> ()", "tab\there",
      "new\nline",    "Gr\xc3\xbc\xc3\x9f" "e",  " lead",    "trail ",         "\\\\server\\share\\"};
  std::vector<std::string> args = {"args"};
  args.insert(args.end(), words.begin(), words.end());
  ChildResult result;
  const std::string got = Output_Of(args, result);
  ASSERT_EQ(result.Error, 0);
  EXPECT_EQ(result.ExitCode, 0);
  std::string expected;
  // The byte count in front keeps empty words and words with a line end apart: "" gives "0:", and
  // the two umlaut letters count two bytes each.
  for (const std::string& word : words) expected += std::to_string(word.size()) + ":" + word + "\n";
  EXPECT_EQ(got, expected) << Command_Line(Echo(), args);
}

// Words are quoted when they are empty or hold a blank or a quote. Backslashes are doubled only
// where a quote follows them, be it one in the word or the closing one.
TEST(WindowsChildProcessTest, QuotingFollowsTheRuntimeRules) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "plain"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"back\\slash", "back\\slash"},        // no quote follows: backslashes are literal
      {"a\"b", "\"a\\\"b\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},          // one backslash before a quote: three, then the quote
      {"end\\ ", "\"end\\ \""},
      {"end \\", "\"end \\\\\""},            // doubled before the closing quote
  };
  for (const auto& [word, quoted] : cases) EXPECT_EQ(Quote_Argument(word), quoted) << word;
  // The program's path is quoted for its blank by the same rule, while the plain arguments stay
  // bare.
  EXPECT_EQ(Command_Line("C:\\Program Files\\dsz.exe", {"PORT", "1"}), "\"C:\\Program Files\\dsz.exe\" PORT 1");
}

TEST(WindowsChildProcessTest, ExitCodesAndProgramsThatCannotRun) {
  ChildResult result;
  Output_Of({"exit", "7"}, result);
  EXPECT_EQ(result.Error, 0);
  EXPECT_EQ(result.ExitCode, 7);

  TempFolder folder;
  Write_File(folder / "send.bat", "@echo off\r\n");
  Write_File(folder / "notes.txt", "text");
  // A missing file in a folder that exists and a missing folder give different codes, although
  // Why_Not_Runnable words both alike below.
  EXPECT_EQ(Run_Program(folder / "missing.exe", {}).Error, DosFileNotFound);
  EXPECT_EQ(Run_Program(folder / "none\\missing.exe", {}).Error, DosPathNotFound);
  // The last argument asks for a search along PATH.
  EXPECT_EQ(Run_Program("no-such-program-anywhere", {}, {}, true).Error, DosFileNotFound);
  EXPECT_EQ(Run_Program(folder / "send.bat", {}).Error, DosAccessDenied);

  // An empty reason means that the program can be run.
  const std::pair<std::string, std::string> why[] = {
      {Echo(), ""},
      {"", "no program named"},
      {folder / "missing.exe", "No such file or directory"},
      {folder / "none\\missing.exe", "No such file or directory"},
      {folder.Path(), "Is a directory"},
      {folder / "notes.txt", "not a Windows program"},
      {folder / "send.bat", "a batch file, which only a shell runs: name a program (.exe)"},
  };
  for (const auto& [program, reason] : why) EXPECT_EQ(Why_Not_Runnable(program), reason) << program;
  EXPECT_EQ(Why_Not_Runnable("no-such-program-anywhere", true), "not found on PATH");
}

TEST(WindowsChildProcessTest, BareNameIsFoundOnPathWithItsExtension) {
  const std::string echo = Echo();
  const std::string folder = echo.substr(0, echo.find_last_of('\\'));
  const char* before = std::getenv("PATH");
  // The value is copied because the pointer from getenv need not stay valid once the environment
  // changes.
  const std::string saved = before ? before : "";
  // The folder that does not exist comes first, so the search has to go on past it.
  ASSERT_TRUE(Set_Environment("PATH", "C:\\no-such-folder;" + folder));
  EXPECT_EQ(Why_Not_Runnable("child_echo", true), "");
  EXPECT_EQ(Why_Not_Runnable("CHILD_ECHO.EXE", true), "");
  EXPECT_EQ(Run_Program("child_echo", {"exit", "4"}, {}, true).ExitCode, 4);
  // PATH belongs to the whole process, so tests that run later would otherwise see the changed
  // one.
  Set_Environment("PATH", saved);
}

TEST(WindowsChildProcessTest, TheLineHandleAloneIsInheritedAndTheWaitIsWatched) {
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  // Without security attributes neither end is inheritable, so the child can get the write end
  // only through LineHandle.
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  TempFolder folder;
  // Inheritable, as a handle some library left so would be: the list keeps it back all the same.
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE other = CreateFileW(L"NUL", GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // An inherited handle has the same value in the child, so its number can be passed as text.
  const auto number = [](HANDLE handle) { return std::to_string(reinterpret_cast<std::uintptr_t>(handle)); };
  int calls = 0;
  ChildIo io{.LineHandle = reinterpret_cast<std::uintptr_t>(writeEnd), .WhileWaiting = [&calls](int) { ++calls; }};
  const ChildResult result = Run_Program(Echo(), {"handle", number(writeEnd), number(other)}, io);
  // This must come before the read: with a write end still open here, ReadFile would wait forever
  // if the child had written nothing.
  CloseHandle(writeEnd);
  CloseHandle(other);
  char buffer[32] = {};
  DWORD got = 0;
  ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr);
  CloseHandle(readEnd);
  EXPECT_EQ(result.Error, 0);
  EXPECT_EQ(result.ExitCode, 0);
  // The helper writes "line+other" if the second handle is valid in it too.
  EXPECT_EQ(std::string(buffer, got), "line");
  EXPECT_GE(calls, 1);

  calls = 0;
  Run_Program(Echo(), {"sleep", "300"}, ChildIo{.WhileWaiting = [&calls](int) { ++calls; }});
  // 300 ms hold about six waits of 50 ms; asking for four leaves room for coarse timers.
  EXPECT_GE(calls, 4) << "every 50 ms while the child runs";
}

}  // namespace
}  // namespace platform
