// The least each of givromgr's queue commands can do, as their yardstick: read GIVRO.DAT a
// block of records per read(), and print, count or keep records with no more than the job
// needs (paths and names copied as bytes, no escaping, no lock).
//   command_floor list FOLDER          the lines of givromgr list, unescaped
//   command_floor json FOLDER          the objects of givromgr list --json, unescaped
//   command_floor waiting FOLDER NAME  how many entries wait for NAME
//   command_floor remove FOLDER NAME   the queue without NAME's entries, by temporary file,
//                                      fsync and rename
// And, so that a measuring script's own size does not count, the peak memory of a program:
//   command_floor peak PROGRAM ARG...  runs it and prints its peak resident kilobytes
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Record = 167;
constexpr std::size_t Block = 1024;
constexpr std::size_t UserAt = 129;  // the user name's length byte, after the 129-byte path
constexpr std::size_t PathMax = 128, UserMax = 35;

struct Raw {
  const unsigned char* Bytes;
  std::size_t Path_Length() const { return Bytes[0] > PathMax ? PathMax : Bytes[0]; }
  const char* Path() const { return reinterpret_cast<const char*>(Bytes + 1); }
  std::size_t User_Length() const { return Bytes[UserAt] > UserMax ? UserMax : Bytes[UserAt]; }
  const char* User() const { return reinterpret_cast<const char*>(Bytes + UserAt + 1); }
  bool Delete_After_Sent() const { return Bytes[165] != 0; }
  bool Can_Untag() const { return Bytes[166] != 0; }
};

bool Write_All(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = write(fd, data, size);
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// Calls Each for every whole record, a block per read(); false when a read fails.
template <typename Each>
bool For_Each_Record(int fd, Each each) {
  std::vector<unsigned char> block(Block * Record);
  std::size_t held = 0;
  for (;;) {
    const ssize_t got = read(fd, block.data() + held, block.size() - held);
    if (got < 0) return false;
    held += static_cast<std::size_t>(got);
    const std::size_t whole = held / Record;
    for (std::size_t i = 0; i < whole; ++i) each(Raw{block.data() + i * Record});
    if (got == 0) return true;
    std::memmove(block.data(), block.data() + whole * Record, held - whole * Record);
    held -= whole * Record;
  }
}

class Output {
 public:
  void Add(const char* data, std::size_t size) {
    if (Used_ + size > sizeof Buffer_) Flush();
    std::memcpy(Buffer_ + Used_, data, size);
    Used_ += size;
  }
  void Add(const char* text) { Add(text, std::strlen(text)); }
  void Number(unsigned long long n) {
    char digits[24];
    Add(digits, static_cast<std::size_t>(std::snprintf(digits, sizeof digits, "%llu", n)));
  }
  bool Flush() {
    const bool ok = Write_All(STDOUT_FILENO, Buffer_, Used_);
    Used_ = 0;
    return ok;
  }

 private:
  char Buffer_[64 * 1024];
  std::size_t Used_ = 0;
};

unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c; }

bool Same_Name(const Raw& raw, const std::string& upper) {
  if (raw.User_Length() != upper.size()) return false;
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (Upper(static_cast<unsigned char>(raw.User()[i])) != static_cast<unsigned char>(upper[i])) return false;
  return true;
}

int List(int fd, bool json) {
  Output out;
  unsigned long long n = 0;
  if (json) out.Add("[\n");
  const bool read = For_Each_Record(fd, [&](const Raw& raw) {
    ++n;
    if (json) {
      out.Add(n == 1 ? "  {\"index\": " : ",\n  {\"index\": ");
      out.Number(n);
      out.Add(", \"file\": \"");
      out.Add(raw.Path(), raw.Path_Length());
      out.Add("\", \"user\": \"");
      out.Add(raw.User(), raw.User_Length());
      out.Add(raw.Delete_After_Sent() ? "\", \"delete_after_sent\": true" : "\", \"delete_after_sent\": false");
      out.Add(raw.Can_Untag() ? ", \"can_untag\": true}" : ", \"can_untag\": false}");
    } else {
      out.Number(n);
      out.Add("\t");
      out.Add(raw.User(), raw.User_Length());
      out.Add(raw.Delete_After_Sent() ? "\t1" : "\t0");
      out.Add(raw.Can_Untag() ? "\t1\t" : "\t0\t");
      out.Add(raw.Path(), raw.Path_Length());
      out.Add("\n");
    }
  });
  if (json) out.Add("\n]\n");
  return read && out.Flush() ? 0 : 1;
}

int Waiting(int fd, const std::string& upper) {
  unsigned long long count = 0;
  const bool read = For_Each_Record(fd, [&](const Raw& raw) {
    if (!Same_Name(raw, upper)) return;
    const std::size_t length = raw.Path_Length();
    if (length == 0) return;
    for (std::size_t i = 0; i < length; ++i)
      if (static_cast<unsigned char>(raw.Path()[i]) < 32) return;
    ++count;
  });
  std::printf("%llu\n", count);
  return read ? 0 : 1;
}

int Remove(int fd, const std::string& folder, const std::string& upper) {
  const std::string queuePath = folder + "/GIVRO.DAT", tempPath = folder + "/GIVRODAT.TMP";
  const int out = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0664);
  if (out < 0) return 1;
  std::vector<unsigned char> kept;
  kept.reserve(Block * Record);
  bool written = true;
  unsigned long long removed = 0;
  const bool read = For_Each_Record(fd, [&](const Raw& raw) {
    if (Same_Name(raw, upper)) {
      ++removed;
      return;
    }
    kept.insert(kept.end(), raw.Bytes, raw.Bytes + Record);
    if (kept.size() < Block * Record) return;
    written &= Write_All(out, reinterpret_cast<const char*>(kept.data()), kept.size());
    kept.clear();
  });
  written &= Write_All(out, reinterpret_cast<const char*>(kept.data()), kept.size());
  if (!read || !written || fsync(out) != 0 || close(out) != 0) return 1;
  if (rename(tempPath.c_str(), queuePath.c_str()) != 0) return 1;
  std::printf("%llu\n", removed);
  return 0;
}

// A child's peak counts what its parent held before the exec: this process is small.
int Peak(char** program) {
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    execv(program[0], program);
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return 1;
  std::fprintf(stderr, "peak %ld\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "peak" && argc > 2) return Peak(argv + 2);
  const bool named = mode == "waiting" || mode == "remove";
  if (argc != (named ? 4 : 3) || (!named && mode != "list" && mode != "json")) {
    std::fprintf(stderr, "usage: command_floor list|json FOLDER, waiting|remove FOLDER NAME, or peak PROGRAM ARG...\n");
    return 2;
  }
  const std::string folder = argv[2];
  const int fd = open((folder + "/GIVRO.DAT").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  std::string upper = named ? argv[3] : "";
  for (char& c : upper) c = static_cast<char>(Upper(static_cast<unsigned char>(c)));
  if (mode == "list" || mode == "json") return List(fd, mode == "json");
  if (mode == "waiting") return Waiting(fd, upper);
  return Remove(fd, folder, upper);
}
