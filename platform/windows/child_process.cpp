// Windows side: CreateProcessW with one quoted command line, the standard handles and the
// caller's line handed on explicitly, and a wait that wakes every 50 ms for the watch.
#include "platform/child_process.h"

#include <windows.h>
#include <io.h>

#include <cwctype>
#include <string_view>

#include "platform/dos_error.h"
#include "platform/windows/command_line.h"
#include "platform/windows/win32_files.h"

namespace platform {
namespace {

constexpr DWORD WatchIntervalMs = 50;

std::string Environment_Value(const wchar_t* name) {
  // The call returns the length without the terminator when the value fits, but the size needed
  // with the terminator when it does not. A value of 300 characters first gives 301, the buffer
  // grows to that, and the second call gives 300. The loop also covers a value that grows between
  // calls. Unset and empty both end as "".
  std::wstring value(256, L'\0');
  for (;;) {
    const DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) {
      value.resize(length);
      return Utf8_Path(value);
    }
    value.resize(length);
  }
}

// The colon counts too, so a name such as "C:tool" is taken as a path and not searched for.
bool Has_Folder(std::string_view name) { return name.find_first_of("\\/:") != std::string_view::npos; }

// The leaf's extension in small letters, with its dot; "" for none.
std::string Extension_Of(std::string_view path) {
  const auto leafAt = path.find_last_of("\\/:");
  // Only the leaf is looked at, so the dot in "dir.d\tool" does not make an extension.
  const std::string_view leaf = leafAt == std::string_view::npos ? path : path.substr(leafAt + 1);
  const auto dot = leaf.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(leaf.substr(dot));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

// cmd.exe would run it, and cmd.exe reads its arguments as commands.
bool Is_Batch_File(std::string_view path) {
  const std::string extension = Extension_Of(path);
  return extension == ".bat" || extension == ".cmd";
}

bool Is_File(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide_Path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Cuts a list at semicolons, strips the quotes around a quoted part and drops empty parts.
// Search_Path relies on the last of these when it looks at folder.back().
std::vector<std::string> Split(std::string_view list) {
  std::vector<std::string> parts;
  while (!list.empty()) {
    const auto end = list.find(';');
    std::string_view part = list.substr(0, end);
    if (part.size() >= 2 && part.front() == '"' && part.back() == '"') part = part.substr(1, part.size() - 2);
    if (!part.empty()) parts.emplace_back(part);
    if (end == std::string_view::npos) break;
    list.remove_prefix(end + 1);
  }
  return parts;
}

// The first file of PATH's folders named Name, or Name with one of PATHEXT's extensions
// (as it has it, when it has one); "" for none.
std::string Search_Path(const std::string& name) {
  std::string extensions = Environment_Value(L"PATHEXT");
  if (extensions.empty()) extensions = ".COM;.EXE;.BAT;.CMD";
  const bool hasExtension = !Extension_Of(name).empty();
  for (std::string folder : Split(Environment_Value(L"PATH"))) {
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    const std::string base = folder + name;
    // A name with an extension is tried as it stands before anything is added: "tool.v2" is looked
    // for first, then "tool.v2.COM" and so on. A name without one is never matched bare.
    if (hasExtension && Is_File(base)) return base;
    for (const std::string& extension : Split(extensions))
      if (Is_File(base + extension)) return base + extension;
  }
  return {};
}

// An empty result means the search failed or the name was empty. A path that is not searched for
// comes back as given, without a check that it exists.
std::string Resolve(const std::string& program, bool searchPath) {
  return searchPath && !Has_Folder(program) ? Search_Path(program) : program;
}

int Dos_Error_From_Win32(DWORD error) { return Dos_Error_From_Errno(Errno_From_Win32(error)); }

// The child's end of a standard handle: the parent's, the null device or Fd's handle, as a
// copy the child may inherit (kept in Copies, closed after the start).
HANDLE Child_Handle(int fd, DWORD standard, std::vector<HANDLE>& copies) {
  HANDLE source = INVALID_HANDLE_VALUE;
  if (fd == ChildIo::Discard) {
    // The null device is opened as inheritable from the start, so it needs no duplicate.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE null = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                              OPEN_EXISTING, 0, nullptr);
    if (null != INVALID_HANDLE_VALUE) copies.push_back(null);
    return null;
  }
  // The source handle still belongs to the descriptor or to this process, so it is not put in
  // Copies; only the duplicate is closed later.
  source = fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(fd)) : GetStdHandle(standard);
  if (source == nullptr || source == INVALID_HANDLE_VALUE) return nullptr;
  HANDLE copy = nullptr;
  // Duplicating with inheritance on leaves the source handle's own inherit flag as it was.
  if (!DuplicateHandle(GetCurrentProcess(), source, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
    return nullptr;
  copies.push_back(copy);
  return copy;
}

// Starts the child with only Inherited passed on where the system can say so (a handle
// list); else with every inheritable handle, which the programs' own handles never are.
bool Start(std::wstring& application, std::wstring& commandLine, STARTUPINFOW& startup,
           std::vector<HANDLE>& inherited, PROCESS_INFORMATION& process) {
  SIZE_T size = 0;
  // This first call is expected to fail: it only reports how many bytes the attribute list needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  STARTUPINFOEXW extended{};
  extended.StartupInfo = startup;
  extended.StartupInfo.cb = sizeof extended;
  // With nothing to inherit there is no list to pass, and the plain start below then turns
  // inheritance off.
  if (!inherited.empty() && size > 0 && InitializeProcThreadAttributeList(attributes, 1, 0, &size)) {
    const bool listed = UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr);
    extended.lpAttributeList = attributes;
    // The handle list takes effect only with inheritance on, the extended flag set and cb giving
    // the size of the larger structure.
    const bool started = listed && CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                                  EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                                                  &extended.StartupInfo, &process);
    DeleteProcThreadAttributeList(attributes);
    if (started) return true;
    const DWORD error = GetLastError();
    // Only a list that could not be set, or an error saying that the system does not take it,
    // leads to the plain start. Other errors end the attempt here.
    if (listed && error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED) return false;
  }
  return CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, !inherited.empty(), 0, nullptr,
                        nullptr, &startup, &process);
}

}  // namespace

// Goes through the same Resolve as Run_Program, then opens the file and looks at its kind and
// first bytes. An empty string means no objection was found; otherwise the text is the reason.
std::string Why_Not_Runnable(const std::string& program, bool searchPath) {
  if (program.empty()) return "no program named";
  const std::string path = Resolve(program, searchPath);
  if (path.empty()) return "not found on PATH";
  // Backup semantics let a directory be opened as well, which is what makes the separate "Is a
  // directory" answer possible.
  HANDLE file = CreateFileW(Wide_Path(path).c_str(), GENERIC_READ, ShareAll, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return "Permission denied";
    return "No such file or directory";
  }
  BY_HANDLE_FILE_INFORMATION information{};
  const bool directory = GetFileInformationByHandle(file, &information) &&
                         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool disk = GetFileType(file) == FILE_TYPE_DISK;
  char magic[2] = {};
  DWORD got = 0;
  // The tests run left to right, so nothing is read from a directory, a pipe or a device, where a
  // read could wait. A file of one byte fails on got == 2.
  const bool program_file = !directory && disk && ReadFile(file, magic, 2, &got, nullptr) && got == 2 &&
                            magic[0] == 'M' && magic[1] == 'Z';
  CloseHandle(file);
  if (directory) return "Is a directory";
  if (!disk) return "not a regular file";
  // This comes before the program test because a batch file does not start with MZ either and
  // would get the less helpful answer.
  if (Is_Batch_File(path)) return "a batch file, which only a shell runs: name a program (.exe)";
  if (!program_file) return "not a Windows program";
  return {};
}

// Starts the program and blocks until it ends. Error is set when the start or the wait fails;
// otherwise ExitCode holds what the child returned.
ChildResult Run_Program(const std::string& program, const std::vector<std::string>& args, const ChildIo& io,
                        bool searchPath) {
  ChildResult result;
  const std::string path = Resolve(program, searchPath);
  // A path holds no quote on Windows; one here could only end the program's word early.
  if (path.empty() || program.find('"') != std::string::npos) {
    result.Error = DosFileNotFound;
    return result;
  }
  if (Is_Batch_File(path)) {
    result.Error = DosAccessDenied;
    return result;
  }
  std::wstring application = Wide_Path(path);
  // The command line carries the program as the caller named it, while the resolved path goes
  // separately as the application to start.
  std::wstring commandLine = Wide_Path(Command_Line(program, args));

  std::vector<HANDLE> copies;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = Child_Handle(io.StdIn, STD_INPUT_HANDLE, copies);
  startup.hStdOutput = Child_Handle(io.StdOut, STD_OUTPUT_HANDLE, copies);
  startup.hStdError = Child_Handle(io.StdErr, STD_ERROR_HANDLE, copies);
  // Inherited is what the child may receive, Copies what must be closed here. The line joins only
  // the first, since it stays the caller's.
  std::vector<HANDLE> inherited = copies;
  HANDLE line = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(io.LineHandle));
  DWORD lineFlags = 0;
  // The line keeps its number in the child, which is how the child is told of it.
  const bool lineMarked = io.LineHandle != 0 && GetHandleInformation(line, &lineFlags) &&
                          SetHandleInformation(line, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  if (lineMarked) inherited.push_back(line);

  PROCESS_INFORMATION process{};
  const bool started = Start(application, commandLine, startup, inherited, process);
  // The error is fetched before the clean-up calls below, which could overwrite it.
  const DWORD startError = started ? 0 : GetLastError();
  if (lineMarked) SetHandleInformation(line, HANDLE_FLAG_INHERIT, lineFlags & HANDLE_FLAG_INHERIT);
  // The child has its own handles by now. A copy left open here would keep a pipe's write end
  // alive, and its reader would not see the end when the child exits.
  for (HANDLE copy : copies) CloseHandle(copy);
  if (!started) {
    result.Error = Dos_Error_From_Win32(startError);
    return result;
  }
  CloseHandle(process.hThread);

  const int pid = static_cast<int>(process.dwProcessId);
  for (;;) {
    // The watch runs once straight after the start, then after each interval that passes without
    // the child ending. Without a watch the wait has no time limit.
    if (io.WhileWaiting) io.WhileWaiting(pid);
    const DWORD waited = WaitForSingleObject(process.hProcess, io.WhileWaiting ? WatchIntervalMs : INFINITE);
    if (waited == WAIT_OBJECT_0) break;
    if (waited == WAIT_FAILED) {
      result.Error = Dos_Error_From_Win32(GetLastError());
      CloseHandle(process.hProcess);
      return result;
    }
  }
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hProcess);
  // The 32-bit code is kept bit for bit in a signed int, so 0xC0000005 appears as -1073741819.
  result.ExitCode = static_cast<int>(code);
  return result;
}

}  // namespace platform
