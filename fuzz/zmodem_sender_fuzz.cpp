// The ZMODEM sender fed arbitrary receiver bytes and clock steps, over made-up files of which
// one is past 2 GiB: it must never crash, settle a file twice or claim more than a file holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "zmodem/frames.h"
#include "zmodem/sender.h"

namespace {

constexpr std::uint64_t Sizes[] = {0, 1, 5000, (1ull << 31) + 12345, 70000};

class MadeUpFiles : public zmodem::FileReader {
 public:
  std::optional<zmodem::FileInfo> Open(std::size_t index) override {
    Open_ = index;
    if (index == 4) return std::nullopt;  // one that cannot be opened
    return zmodem::FileInfo{"file" + std::to_string(index), Sizes[index], 0, 0644};
  }
  std::int64_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    if (offset > Sizes[Open_]) std::abort();  // the sender read past what it was told
    const std::uint64_t end = std::min<std::uint64_t>(Sizes[Open_], offset + size);
    // What the bytes are does not matter here, only that reading them is quick.
    if (end > offset) std::memset(data, static_cast<int>(offset >> 10), end - offset);
    return static_cast<std::int64_t>(end - offset);
  }

 private:
  std::size_t Open_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  MadeUpFiles files;
  zmodem::Options options;
  options.TimeoutMs = 1000;
  options.Retries = 3;
  if (size > 0) {
    options.EscapeControls = data[0] & 1;
    options.LineSpeed = (data[0] >> 1) * 300u;
  }
  std::uint64_t now = 0;
  zmodem::Sender sender(std::size(Sizes), files, options, now);
  std::vector<int> settledTimes(std::size(Sizes), 0);
  zmodem::End ended = zmodem::End::Running;
  std::string out;

  auto check = [&] {
    for (const zmodem::Settled& settled : sender.Take_Settled()) {
      if (settled.File >= std::size(Sizes)) std::abort();
      if (++settledTimes[settled.File] > 1) std::abort();
      if (settled.Bytes > Sizes[settled.File]) std::abort();
    }
    const zmodem::End now = sender.Ended();
    if (ended != zmodem::End::Running && now != ended) std::abort();
    ended = now;
    if (ended != zmodem::End::Running && (sender.Has_Output() || sender.Deadline())) std::abort();
  };

  // The input in pieces: a control byte says what the piece is. Headers are made whole here,
  // CRC and all, since random bytes would hardly ever make one.
  zmodem::FrameWriter receiver;
  std::string bytes;
  std::size_t at = 1;
  while (at < size) {
    const std::uint8_t control = data[at++];
    const std::size_t length = std::min<std::size_t>(control & 0x3F, size - at);
    bytes.assign(reinterpret_cast<const char*>(data + at), length);
    at += length;
    switch (control >> 6) {
      case 0:
        now += length;
        break;
      case 1:
        if (length >= 5) {
          const zmodem::HeaderBytes position = {data[at - length + 1], data[at - length + 2],
                                                data[at - length + 3], data[at - length + 4]};
          const std::uint8_t type = static_cast<std::uint8_t>(bytes[0] % 20);
          const std::string rest = bytes.substr(5);
          bytes.clear();
          if (rest.size() % 3 == 0) {
            receiver.Hex_Header(bytes, type, position);
          } else {
            receiver.Binary_Header(bytes, type, position, rest.size() % 3 == 1);
          }
          bytes += rest;
        }
        break;
      case 2:
        if (const auto deadline = sender.Deadline()) now = std::max(now, *deadline);
        break;
      case 3:
        if (length == 0) sender.Line_Lost(now);
        if (length == 1) sender.Cancel(now);
        break;
    }
    sender.Take({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, now);
    check();
    for (int round = 0; round < 2 && sender.Has_Output(); ++round) {
      out.clear();
      sender.Give(out, 4096, now);
      check();
    }
  }
  return 0;
}
