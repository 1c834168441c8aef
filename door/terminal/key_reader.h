// The door's input driver: keys from the local keyboard and from the caller, one byte at a
// time, with the caller's cursor sequences and control keys turned into the local keyboard's
// extended keys (0 and a scan code). Reading goes through KeySources, so the decoding is
// tested without a line or a keyboard.
//
// From the caller: ESC [ A, B, C, D, H, K are Up, Down, Right, Left, Home, End; ESC [ and any
// other byte come as they came, and so does ESC [ with nothing after it; ESC alone is 27
// once about 100 ms passed without a further byte; 0 and a byte are an extended key, a 0
// alone is dropped; Ctrl-A, -C, -F, -G, -R, -V and DEL are Ctrl-Left, PgDn, Ctrl-Right, Del,
// PgUp, Ins and Del. Enter from a telnet client comes as CR LF or CR NUL: an LF or NUL
// that follows a CR (before the line was quiet for about 100 ms) is part of that Enter.
// Local keys are taken as the kit gives them (its hot keys and F1 to F10 already filtered
// out).
#pragma once

#include <cstdint>
#include <deque>

#include "doorkit/doorkit.h"
#include "platform/screen_device.h"

namespace door {

struct KeySources {
  virtual ~KeySources() = default;
  // The next local key, not waiting; false when none is waiting.
  virtual bool LocalKey(platform::BiosKey& key) = 0;
  // The next byte from the caller within timeoutMs (0: do not wait); -1 when none came in time.
  virtual int CallerByte(int timeoutMs) = 0;
  // The carrier, time and inactivity watch; may end the program.
  virtual void Watch() = 0;
};

class KeyReader : public doorkit::InputDriver {
 public:
  explicit KeyReader(KeySources& sources) : Sources_(sources) {}

  // Each source's buffer holds at most this many bytes; a full buffer's source is not read.
  static constexpr std::size_t BufferSize = 250;
  // After ESC or 0 the caller's next byte is awaited this many times, PollMs apart.
  static constexpr int FollowPolls = 10;
  static constexpr int PollMs = 10;

  // Waits for the next key byte; the watch runs while it waits. Local keys come first,
  // except that the byte after a caller's 0 comes right after that 0.
  std::uint8_t ReadKey() override;

 private:
  void TakeIn();
  // Turns the next buffered caller byte, with what follows it, into key bytes.
  void DecodeCallerKey();
  // The caller's next byte, awaited for about 100 ms; -1 when none came.
  int FollowingByte();

  KeySources& Sources_;
  std::deque<std::uint8_t> Local_;
  std::deque<std::uint8_t> Caller_;   // bytes as they came
  std::deque<std::uint8_t> Decoded_;  // key bytes of the caller's key under way
  bool FollowerDue_ = false;
  // A CR was the caller's last key; counts the quiet waits since.
  bool AfterCr_ = false;
  int QuietWaits_ = 0;
};

}  // namespace door
