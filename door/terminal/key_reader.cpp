#include "door/terminal/key_reader.h"

#include <initializer_list>
#include <utility>

namespace door {

namespace {

constexpr int Esc = 27;
constexpr int Cr = 13;
constexpr int Lf = 10;

std::uint8_t Pop(std::deque<std::uint8_t>& bytes) {
  const std::uint8_t front = bytes.front();
  bytes.pop_front();
  return front;
}

// The scan code of the extended key a caller's control byte stands for, or 0: the
// WordStar-style keys (Ctrl-A, -C, -F, -G, -R, -V) and Delete.
std::uint8_t ControlKeyScan(int byte) {
  switch (byte) {
    case 1: return 115;   // Ctrl-Left
    case 3: return 81;    // PgDn
    case 6: return 116;   // Ctrl-Right
    case 7: return 83;    // Del
    case 18: return 73;   // PgUp
    case 22: return 82;   // Ins
    case 127: return 83;  // Del
    default: return 0;
  }
}

// The scan code for the final byte of an ANSI cursor key (ESC [ x), or 0.
std::uint8_t CursorKeyScan(int byte) {
  switch (byte) {
    case 'A': return 72;  // Up
    case 'B': return 80;  // Down
    case 'C': return 77;  // Right
    case 'D': return 75;  // Left
    case 'H': return 71;  // Home
    case 'K': return 79;  // End
    default: return 0;
  }
}

}  // namespace

std::uint8_t KeyReader::ReadKey() {
  // How long one wait for input lasts before the local keyboard is looked at again.
  constexpr int IdleWaitMs = 10;
  for (;;) {
    TakeIn();
    if (FollowerDue_) {
      FollowerDue_ = false;
      return Pop(Decoded_);
    }
    if (!Local_.empty()) return Pop(Local_);
    if (Decoded_.empty()) DecodeCallerKey();
    if (!Decoded_.empty()) {
      const std::uint8_t byte = Pop(Decoded_);
      FollowerDue_ = byte == 0 && !Decoded_.empty();
      return byte;
    }
    Sources_.Watch();
    const int byte = Sources_.CallerByte(IdleWaitMs);
    if (byte >= 0) {
      Caller_.push_back(static_cast<std::uint8_t>(byte));
    } else if (AfterCr_ && ++QuietWaits_ >= FollowPolls) {
      AfterCr_ = false;
    }
  }
}

void KeyReader::TakeIn() {
  platform::BiosKey key;
  // An extended key takes two bytes, so the local buffer is read only with room for two.
  while (Local_.size() + 2 <= BufferSize && Sources_.LocalKey(key)) {
    if (key.Char != 0) {
      Local_.push_back(key.Char);
    } else {
      Local_.push_back(0);
      Local_.push_back(key.Scan);
    }
  }
  while (Caller_.size() < BufferSize) {
    const int byte = Sources_.CallerByte(0);
    if (byte < 0) break;
    Caller_.push_back(static_cast<std::uint8_t>(byte));
  }
}

int KeyReader::FollowingByte() {
  if (!Caller_.empty()) return Pop(Caller_);
  for (int poll = 0; poll < FollowPolls; ++poll) {
    const int byte = Sources_.CallerByte(PollMs);
    if (byte >= 0) return byte;
  }
  return -1;
}

void KeyReader::DecodeCallerKey() {
  if (Caller_.empty()) return;
  const int byte = Pop(Caller_);
  const bool afterCr = std::exchange(AfterCr_, false);
  if (afterCr && (byte == Lf || byte == 0)) return;
  if (byte == Cr) {
    AfterCr_ = true;
    QuietWaits_ = 0;
  }
  const auto give = [this](std::initializer_list<int> bytes) {
    for (const int b : bytes) Decoded_.push_back(static_cast<std::uint8_t>(b));
  };
  if (byte == Esc) {
    const int next = FollowingByte();
    if (next < 0) {
      give({Esc});
    } else if (next != '[') {
      give({Esc, next});
    } else {
      const int last = FollowingByte();
      if (last < 0) {
        give({Esc, '['});
      } else if (const std::uint8_t scan = CursorKeyScan(last); scan != 0) {
        give({0, scan});
      } else {
        give({Esc, '[', last});
      }
    }
    return;
  }
  if (byte == 0) {
    const int next = FollowingByte();
    if (next >= 0) give({0, next});  // a 0 with nothing after it is dropped
    return;
  }
  if (const std::uint8_t scan = ControlKeyScan(byte); scan != 0) {
    give({0, scan});
    return;
  }
  give({byte});
}

}  // namespace door
