#include "door/terminal/key_reader.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "tests/door/terminal/printable.h"

namespace door {
namespace {

using door_test::Printable;

// Both key sources on a virtual clock: each byte or key becomes available at its time.
class FakeSources : public KeySources {
 public:
  // Once the script is used up and the reader still waits, it gets this byte, so a test
  // whose reader wants more keys than the script gives fails instead of hanging.
  static constexpr int Sentinel = 0xFE;

  void Caller(long at, std::string_view bytes) {
    for (const char ch : bytes) Caller_.push_back({at, static_cast<std::uint8_t>(ch)});
  }
  void Local(long at, platform::BiosKey key) { Local_.push_back({at, key}); }

  bool LocalKey(platform::BiosKey& key) override {
    if (Local_.empty() || Local_.front().At > Now) return false;
    key = Local_.front().Key;
    Local_.pop_front();
    ++LocalTaken;
    return true;
  }

  int CallerByte(int timeoutMs) override {
    ++Polls;
    if (!Caller_.empty() && Caller_.front().At <= Now + timeoutMs) {
      Now = std::max(Now, Caller_.front().At);
      const int byte = Caller_.front().Byte;
      Caller_.pop_front();
      ++CallerTaken;
      return byte;
    }
    Now += timeoutMs;
    if (Caller_.empty() && Local_.empty() && WaitsWhenDone_++ > 1000) return Sentinel;
    return -1;
  }

  void Watch() override { ++Watches; }

  long Now = 0;
  int Polls = 0;
  int Watches = 0;
  int LocalTaken = 0;
  int CallerTaken = 0;

 private:
  struct TimedByte {
    long At;
    std::uint8_t Byte;
  };
  struct TimedKey {
    long At;
    platform::BiosKey Key;
  };
  std::deque<TimedByte> Caller_;
  std::deque<TimedKey> Local_;
  int WaitsWhenDone_ = 0;
};

std::string Read(KeyReader& reader, std::size_t count) {
  std::string keys;
  while (keys.size() < count) keys += static_cast<char>(reader.ReadKey());
  return keys;
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string text;
  for (const int b : bytes) text += static_cast<char>(b);
  return text;
}

TEST(KeyReaderTest, CallerBytesBecomeKeys) {
  struct Case {
    std::vector<std::pair<long, std::string>> Script;  // bytes and when they come
    std::string Keys;
    long Elapsed;  // when the last key was given, at least
  };
  const std::vector<Case> cases = {
      {{{0, "\x1b"}}, Bytes({27}), 100},  // ESC alone, after the ten polls
      {{{0, "\x1b[A"}}, Bytes({0, 72}), 0},
      {{{0, "\x1b[B"}}, Bytes({0, 80}), 0},
      {{{0, "\x1b[C"}}, Bytes({0, 77}), 0},
      {{{0, "\x1b[D"}}, Bytes({0, 75}), 0},
      {{{0, "\x1b[H"}}, Bytes({0, 71}), 0},
      {{{0, "\x1b[K"}}, Bytes({0, 79}), 0},
      {{{0, "\x1b"}, {40, "[A"}}, Bytes({0, 72}), 40},  // a slow line still gives the key
      {{{0, "\x1b[5~"}}, "\x1b[5~", 0},                 // other sequences as they came
      {{{0, "\x1bx"}}, "\x1bx", 0},
      {{{0, "\x1b"}, {90, "x"}}, "\x1bx", 90},
      {{{0, "\x1b"}, {150, "[A"}}, "\x1b[A", 150},  // too late to belong to the ESC
      {{{0, "\x1b\x1b"}}, "\x1b\x1b", 0},
      {{{0, "\x1b["}}, "\x1b[", 100},  // the sequence never ended
      {{{0, Bytes({0, 59})}}, Bytes({0, 59}), 0},
      {{{0, Bytes({0, 0})}}, Bytes({0, 0}), 0},
      {{{0, Bytes({0})}, {500, "a"}}, "a", 500},  // a lone 0 is dropped
      {{{0, Bytes({1, 3, 6, 7, 18, 22, 127})}},
       Bytes({0, 115, 0, 81, 0, 116, 0, 83, 0, 73, 0, 82, 0, 83}), 0},
      {{{0, Bytes({2, 8, 9, 13, 26, 32, 128, 255})}}, Bytes({2, 8, 9, 13, 26, 32, 128, 255}), 0},
      // Enter from a telnet client: the LF or NUL after the CR is part of it.
      {{{0, "\r\nx"}}, "\rx", 0},
      {{{0, Bytes({13, 0}) + "x"}}, "\rx", 0},
      {{{0, "\r"}, {40, "\n"}, {60, "x"}}, "\rx", 60},
      {{{0, "\r\n\n\r\r"}}, "\r\n\r\r", 0},
      {{{0, "\r"}, {500, Bytes({10, 0, 'x'})}}, Bytes({13, 10, 0, 'x'}), 500},  // too late
  };
  for (const auto& test : cases) {
    std::string all;
    for (const auto& [at, bytes] : test.Script) all += "@" + std::to_string(at) + " " + Printable(bytes) + " ";
    SCOPED_TRACE(all);
    FakeSources sources;
    for (const auto& [at, bytes] : test.Script) sources.Caller(at, bytes);
    KeyReader reader(sources);
    EXPECT_EQ(Printable(Read(reader, test.Keys.size())), Printable(test.Keys));
    EXPECT_GE(sources.Now, test.Elapsed);
    EXPECT_LT(sources.Now, test.Elapsed + 30);
  }
}

TEST(KeyReaderTest, LocalKeysComeFirstExceptAfterACallersZero) {
  FakeSources sources;
  KeyReader reader(sources);
  sources.Local(0, {'L', 0});
  sources.Local(0, {0, 80});
  sources.Caller(0, "c");
  EXPECT_EQ(Printable(Read(reader, 4)), Printable("L" + Bytes({0, 80}) + "c"));

  // The caller's Up arrives; a local key pressed after its 0 waits for the scan code.
  sources.Caller(sources.Now, "\x1b[A");
  EXPECT_EQ(reader.ReadKey(), 0);
  sources.Local(sources.Now, {'q', 0});
  EXPECT_EQ(reader.ReadKey(), 72);
  EXPECT_EQ(reader.ReadKey(), 'q');
}

TEST(KeyReaderTest, WatchRunsWhileWaiting) {
  FakeSources sources;
  KeyReader reader(sources);
  sources.Local(300, {'k', 0});
  EXPECT_EQ(reader.ReadKey(), 'k');
  EXPECT_GE(sources.Watches, 25);
  EXPECT_LE(sources.Now, 310);
}

TEST(KeyReaderTest, FullBuffersLeaveTheirSourceUnreadAndLoseNothing) {
  FakeSources sources;
  std::string local;
  std::string caller;
  for (int i = 0; i < 600; ++i) {
    local += static_cast<char>('a' + i % 26);
    sources.Local(0, {static_cast<std::uint8_t>(local.back()), 0});
    caller += static_cast<char>('A' + i % 26);
  }
  sources.Caller(0, caller);
  KeyReader reader(sources);
  std::string keys;
  while (keys.size() < 1200) {
    keys += static_cast<char>(reader.ReadKey());
    const int localBuffered = sources.LocalTaken - static_cast<int>(std::min<std::size_t>(keys.size(), 600));
    ASSERT_LE(localBuffered, 250);
    ASSERT_LE(sources.CallerTaken - static_cast<int>(keys.size() > 600 ? keys.size() - 600 : 0), 250);
  }
  EXPECT_EQ(keys, local + caller);
}

}  // namespace
}  // namespace door
