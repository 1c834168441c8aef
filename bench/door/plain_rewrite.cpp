// The least a queue clean-up can do, as the yardstick for the door's: read GIVRO.DAT in one
// go, keep the records not queued for the caller, write them to a temporary file, force it
// to disk and rename it over the queue.
//   plain_rewrite FOLDER "CALLER NAME"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t Record = 167;
constexpr std::size_t UserAt = 129;  // the user name's length byte, after the 129-byte path
constexpr std::size_t UserMax = 35;

bool For_Caller(const unsigned char* record, const std::string& caller) {
  const std::size_t length = record[UserAt] > UserMax ? UserMax : record[UserAt];
  return length == caller.size() && std::memcmp(record + UserAt + 1, caller.data(), length) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: plain_rewrite FOLDER \"CALLER NAME\"\n");
    return 2;
  }
  const std::string folder = argv[1], caller = argv[2];
  const std::string queuePath = folder + "/GIVRO.DAT", tempPath = folder + "/GIVRODAT.TMP";

  const int in = open(queuePath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || fstat(in, &st) != 0) return 1;
  std::vector<unsigned char> data(static_cast<std::size_t>(st.st_size));
  std::size_t have = 0;
  while (have < data.size()) {
    const ssize_t got = read(in, data.data() + have, data.size() - have);
    if (got <= 0) return 1;
    have += static_cast<std::size_t>(got);
  }
  close(in);

  std::vector<unsigned char> kept;
  kept.reserve(data.size());
  for (std::size_t at = 0; at + Record <= data.size(); at += Record)
    if (!For_Caller(data.data() + at, caller)) kept.insert(kept.end(), data.begin() + at, data.begin() + at + Record);

  const int out = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return 1;
  std::size_t sent = 0;
  while (sent < kept.size()) {
    const ssize_t put = write(out, kept.data() + sent, kept.size() - sent);
    if (put <= 0) return 1;
    sent += static_cast<std::size_t>(put);
  }
  if (fsync(out) != 0 || close(out) != 0) return 1;
  return rename(tempPath.c_str(), queuePath.c_str()) == 0 ? 0 : 1;
}
