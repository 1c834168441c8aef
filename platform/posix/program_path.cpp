/*
 * Works out the running program's absolute path and keeps it in one stored string.
 * Init_Program_Path resolves argv[0], directly or through PATH, and holds the result against
 * /proc/self/exe; Program_Path then returns what was stored, which is empty until
 * Init_Program_Path or the test setter has run.
 */
#include "platform/program_path.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/file_names.h"

namespace platform {
namespace {

std::string& Stored_Path() {
  static std::string path;
  return path;
}

bool Is_Executable_File(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// True when both paths name one file, links followed.
bool Same_File(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

std::string Self_Exe() {
  std::vector<char> buffer(PATH_MAX + 1);
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

}  // namespace

bool Current_Folder(std::string& folder) {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    // ERANGE means the buffer is too small, so it doubles until the path fits; another error
    // cannot be cured by more room.
    if (errno != ERANGE) return false;
    buffer.resize(buffer.size() * 2);
  }
  folder = buffer.data();
  return true;
}

// Works on the text alone: empty and "." parts drop out, but ".." stays, since folding it could
// lead elsewhere when the part before it is a link. With "/home/a" current, "./b//c" becomes
// "/home/a/b/c".
std::string Absolute_Path(std::string_view path) {
  std::string here;
  if (!path.starts_with('/') && !Current_Folder(here)) here = "/";
  std::string full = path.starts_with('/') ? std::string(path) : here + "/" + std::string(path);
  std::string result;
  std::size_t start = 0;
  while (start <= full.size()) {
    std::size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string_view part(full.data() + start, end - start);
    if (!part.empty() && part != ".") {
      result += '/';
      result += part;
    }
    start = end + 1;
  }
  if (result.empty()) return "/";
  // A path that named a folder keeps saying so.
  if (full.back() == '/' || full.ends_with("/.")) result += '/';
  return result;
}

std::string Find_On_Path(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  const char* env = std::getenv("PATH");
  const std::string paths = env != nullptr ? env : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  // The <= lets a trailing colon give its empty entry: for "/bin:", of size 5, the second round
  // starts at 5 and yields the current folder.
  while (start <= paths.size()) {
    std::size_t end = paths.find(':', start);
    if (end == std::string::npos) end = paths.size();
    std::string folder = paths.substr(start, end - start);
    if (folder.empty()) folder = ".";  // an empty PATH entry means the current folder
    const std::string candidate = folder + "/" + std::string(name);
    if (Is_Executable_File(candidate)) return Absolute_Path(candidate);
    start = end + 1;
  }
  return {};
}

void Init_Program_Path(const char* argv0) {
  std::string path;
  if (argv0 != nullptr && *argv0 != '\0') {
    const std::string_view name(argv0);
    path = name.find('/') != std::string_view::npos ? Absolute_Path(name) : Find_On_Path(name);
  }
  // A host may start the program with an argv[0] that names something else (a bare name
  // not on PATH, another program of that name): then only the kernel's answer is right.
  const std::string self = Self_Exe();
  // Without /proc, self is empty and the argv[0] result stands. When both lead to one file the
  // argv[0] path is kept, so a program started through a link keeps the link's name.
  if (path.empty() || (!self.empty() && !Same_File(path, self))) path = self;
  Stored_Path() = path;
}

const std::string& Program_Path() { return Stored_Path(); }

void Set_Program_Path_For_Test(const std::string& path) { Stored_Path() = path; }

std::string Program_Short_Name() { return program_invocation_short_name; }

}  // namespace platform
