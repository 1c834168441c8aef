// The two records both programs share, byte for byte: QueueEntry (167 bytes, the queue file
// GIVRO.DAT) and ConfigRecord (266 bytes, the only record of GIVRO.CFG), and the names of
// the files they live in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace queue {

inline constexpr const char* QueueFileName = "GIVRO.DAT";
inline constexpr const char* ConfigFileName = "GIVRO.CFG";
// A rewrite's temporary file is GIVRODAT-<pid>.TMP; GIVRODAT.TMP is an older one's.
inline constexpr const char* TempQueueFilePrefix = "GIVRODAT";
inline constexpr const char* TempQueueFileSuffix = ".TMP";
// A door's file list for the driver is FILES<node>-<pid>.LST, its transfer log
// DSZLOG<node>-<pid>.TXT.
inline constexpr const char* FileListPrefix = "FILES";
inline constexpr const char* FileListSuffix = ".LST";
inline constexpr const char* TransferLogPrefix = "DSZLOG";
inline constexpr const char* TransferLogSuffix = ".TXT";

// A length-prefixed string of at most N code page 437 characters. The bytes behind the
// length are kept as they are, so a record read and written back is unchanged.
template <std::size_t N>
struct PString {
  static constexpr std::size_t Max = N;
  static constexpr std::size_t Bytes = N + 1;

  std::uint8_t Len = 0;
  std::array<std::uint8_t, N> Chars{};

  std::string_view View() const { return {reinterpret_cast<const char*>(Chars.data()), Len}; }
  std::string Str() const { return std::string(View()); }

  // Pascal assignment: length and characters; text past N is cut, bytes behind stay.
  void Assign(std::string_view text) {
    Len = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < Len; ++i) Chars[i] = static_cast<std::uint8_t>(text[i]);
  }

  // A length byte above N is taken as N, so no reader ever passes the field.
  void Decode(std::span<const std::uint8_t, Bytes> bytes) {
    Len = bytes[0] > N ? static_cast<std::uint8_t>(N) : bytes[0];
    for (std::size_t i = 0; i < N; ++i) Chars[i] = bytes[1 + i];
  }

  void Encode(std::span<std::uint8_t, Bytes> bytes) const {
    bytes[0] = Len;
    for (std::size_t i = 0; i < N; ++i) bytes[1 + i] = Chars[i];
  }

  friend bool operator==(const PString&, const PString&) = default;
};

using PathString = PString<128>;
using UserNameString = PString<35>;

struct QueueEntry {
  static constexpr std::size_t Bytes = 167;

  PathString FileName;      // offset 0
  UserNameString UserName;  // offset 129
  bool DeleteAfterSent = false;  // offset 165
  bool CanUntag = false;         // offset 166

  friend bool operator==(const QueueEntry&, const QueueEntry&) = default;
};

using QueueBytes = std::array<std::uint8_t, QueueEntry::Bytes>;

// Foreground (0..15) then background (0..7), as PC text colours.
struct ColorPair {
  std::uint8_t Fg = 0;
  std::uint8_t Bg = 0;
  friend bool operator==(const ColorPair&, const ColorPair&) = default;
};

struct ConfigRecord {
  static constexpr std::size_t Bytes = 266;

  ColorPair TextColor;        // offset 0
  ColorPair MenuBarColor;     // offset 2
  ColorPair TaggedNameColor;  // offset 4
  ColorPair NormalNameColor;  // offset 6
  PathString AnsiPath;        // offset 8
  PathString DszPath;         // offset 137

  friend bool operator==(const ConfigRecord&, const ConfigRecord&) = default;
};

using ConfigBytes = std::array<std::uint8_t, ConfigRecord::Bytes>;

// Colours that read well on any caller's terminal: the demo folder's, and what the door uses
// for a pair left unset. Paths are empty.
inline ConfigRecord Readable_Colors() {
  ConfigRecord config;
  config.TextColor = {7, 1};         // light grey on blue
  config.MenuBarColor = {14, 4};     // yellow on red
  config.TaggedNameColor = {15, 0};  // white
  config.NormalNameColor = {3, 0};   // cyan
  return config;
}

QueueEntry Decode_Queue_Entry(std::span<const std::uint8_t, QueueEntry::Bytes> bytes);
QueueBytes Encode_Queue_Entry(const QueueEntry& entry);
// The two strings of a queue record as Decode_Queue_Entry reads them, without copying: for
// passes over a long queue that look at most records only briefly.
inline std::string_view Queued_File_Name(std::span<const std::uint8_t, QueueEntry::Bytes> bytes) {
  const std::size_t length = bytes[0] > PathString::Max ? PathString::Max : bytes[0];
  return {reinterpret_cast<const char*>(bytes.data() + 1), length};
}
inline std::string_view Queued_User_Name(std::span<const std::uint8_t, QueueEntry::Bytes> bytes) {
  constexpr std::size_t At = PathString::Bytes;
  const std::size_t length = bytes[At] > UserNameString::Max ? UserNameString::Max : bytes[At];
  return {reinterpret_cast<const char*>(bytes.data() + At + 1), length};
}

ConfigRecord Decode_Config(std::span<const std::uint8_t, ConfigRecord::Bytes> bytes);
ConfigBytes Encode_Config(const ConfigRecord& config);

}  // namespace queue
