// AVATAR/0+ commands met in the text (display files may hold them): collected byte by byte
// until complete, then carried out on the local screen.
#pragma once

#include <cstdint>
#include <string>

#include "door/terminal/local_ansi.h"

namespace door {

class AvatarCollector {
 public:
  enum class Step {
    Passed,      // not part of a command: the byte is text
    Collecting,  // taken; the command is not complete yet
    Complete,    // Bytes() holds a whole command
    Invalid,     // Bytes() cannot begin a command and is text
  };

  Step Feed(std::uint8_t byte);
  const std::string& Bytes() const { return Bytes_; }
  bool Collecting() const { return !Bytes_.empty() && !Done_; }
  // Empties the buffer after Complete or Invalid.
  void Clear() {
    Bytes_.clear();
    Done_ = false;
  }

 private:
  // The whole length of the command begun in Bytes_, or 0 while it cannot be told yet;
  // -1 when Bytes_ cannot begin a command.
  int Length() const;

  std::string Bytes_;
  bool Done_ = false;
};

// Carries out a complete command on the local screen. The lone 12 is the caller's
// business (the driver clears the screen in attribute 3 for it).
void CarryOutAvatar(const std::string& command, LocalAnsi& screen);

}  // namespace door
