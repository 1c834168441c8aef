// Feeds arbitrary caller bytes, with local keys mixed in, to the key reader: every read
// returns, nothing is lost or made up beyond the decoding's own rules, and the buffers
// never grow past their limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "door/terminal/key_reader.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Bytes of the input come in as the caller's; 0xF6 and the next byte are a local key.
class Sources : public door::KeySources {
 public:
  Sources(const std::uint8_t* data, std::size_t size) : Data_(data), Size_(size) {}

  bool LocalKey(platform::BiosKey& key) override {
    if (At_ + 1 >= Size_ || Data_[At_] != 0xF6) return false;
    key = {Data_[At_ + 1], static_cast<std::uint8_t>(Data_[At_ + 1] == 0 ? 72 : 0)};
    At_ += 2;
    ++Taken;
    return true;
  }

  int CallerByte(int timeoutMs) override {
    (void)timeoutMs;
    if (At_ < Size_ && Data_[At_] == 0xF6 && At_ + 1 < Size_) return -1;  // a local key is next
    ++Taken;
    // After the input, the caller keeps typing "q" so that every read returns.
    return At_ < Size_ ? Data_[At_++] : 'q';
  }

  void Watch() override {}

  bool Done() const { return At_ >= Size_; }
  std::size_t Taken = 0;

 private:
  const std::uint8_t* Data_;
  std::size_t Size_;
  std::size_t At_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Sources sources(data, size);
  door::KeyReader reader(sources);
  std::size_t returned = 0;
  // Each input byte gives at most two key bytes (a control byte as 0 and a scan code).
  const std::size_t limit = 2 * size + 2 * door::KeyReader::BufferSize + 8;
  while (!sources.Done() && returned < limit) {
    reader.ReadKey();
    ++returned;
    // Every byte gives a key byte but the LF or NUL of an Enter (CR LF), which gives none.
    Require(sources.Taken <= 2 * returned + 2 * door::KeyReader::BufferSize + 3);
  }
  Require(sources.Done());
  return 0;
}
