/*
 * Converts the queue and configuration records between their fixed byte images and their structs.
 * The offsets form a chain, each starting where the field before it ends, and decoding and
 * encoding use the same constants, so a resized field moves the later ones in both directions at
 * once. Strings go through PString's own Decode and Encode, on fixed-size views that Field cuts
 * from the record.
 */
#include "queue/records.h"

namespace queue {
namespace {

// Field offsets of the two layouts; each field follows the one before it.
constexpr std::size_t QueueFileNameAt = 0;
constexpr std::size_t QueueUserNameAt = QueueFileNameAt + PathString::Bytes;
constexpr std::size_t QueueDeleteAfterSentAt = QueueUserNameAt + UserNameString::Bytes;
constexpr std::size_t QueueCanUntagAt = QueueDeleteAfterSentAt + 1;
// 129 + 36 + 1 + 1 = 167, so a field resized without the record's size stops the build here.
static_assert(QueueCanUntagAt + 1 == QueueEntry::Bytes);

constexpr std::size_t ConfigColorsAt = 0;  // four pairs of two bytes
constexpr std::size_t ConfigAnsiPathAt = 8;
constexpr std::size_t ConfigDszPathAt = ConfigAnsiPathAt + PathString::Bytes;
static_assert(ConfigDszPathAt + PathString::Bytes == ConfigRecord::Bytes);

template <std::size_t At, std::size_t Size, std::size_t Total>
std::span<const std::uint8_t, Size> Field(std::span<const std::uint8_t, Total> bytes) {
  static_assert(At + Size <= Total);
  return bytes.template subspan<At, Size>();
}

// The writing twin of the overload above: the view refers to the caller's array, so what PString
// encodes lands in the record itself.
template <std::size_t At, std::size_t Size, std::size_t Total>
std::span<std::uint8_t, Size> Field(std::array<std::uint8_t, Total>& bytes) {
  static_assert(At + Size <= Total);
  return std::span<std::uint8_t, Total>(bytes).template subspan<At, Size>();
}

}  // namespace

QueueEntry Decode_Queue_Entry(std::span<const std::uint8_t, QueueEntry::Bytes> bytes) {
  QueueEntry entry;
  entry.FileName.Decode(Field<QueueFileNameAt, PathString::Bytes>(bytes));
  entry.UserName.Decode(Field<QueueUserNameAt, UserNameString::Bytes>(bytes));
  // Any nonzero flag counts as set, but encoding writes 1: a byte of 2 would come back as 1.
  entry.DeleteAfterSent = bytes[QueueDeleteAfterSentAt] != 0;
  entry.CanUntag = bytes[QueueCanUntagAt] != 0;
  return entry;
}

QueueBytes Encode_Queue_Entry(const QueueEntry& entry) {
  QueueBytes bytes{};
  entry.FileName.Encode(Field<QueueFileNameAt, PathString::Bytes>(bytes));
  entry.UserName.Encode(Field<QueueUserNameAt, UserNameString::Bytes>(bytes));
  bytes[QueueDeleteAfterSentAt] = entry.DeleteAfterSent ? 1 : 0;
  bytes[QueueCanUntagAt] = entry.CanUntag ? 1 : 0;
  return bytes;
}

ConfigRecord Decode_Config(std::span<const std::uint8_t, ConfigRecord::Bytes> bytes) {
  ConfigRecord config;
  // The order here is the order in the file and must match Encode_Config: i = 2 takes bytes 4 and
  // 5 for TaggedNameColor.
  ColorPair* pairs[] = {&config.TextColor, &config.MenuBarColor, &config.TaggedNameColor,
                        &config.NormalNameColor};
  for (std::size_t i = 0; i < 4; ++i) {
    pairs[i]->Fg = bytes[ConfigColorsAt + 2 * i];
    pairs[i]->Bg = bytes[ConfigColorsAt + 2 * i + 1];
  }
  config.AnsiPath.Decode(Field<ConfigAnsiPathAt, PathString::Bytes>(bytes));
  config.DszPath.Decode(Field<ConfigDszPathAt, PathString::Bytes>(bytes));
  return config;
}

ConfigBytes Encode_Config(const ConfigRecord& config) {
  ConfigBytes bytes{};
  const ColorPair* pairs[] = {&config.TextColor, &config.MenuBarColor, &config.TaggedNameColor,
                              &config.NormalNameColor};
  for (std::size_t i = 0; i < 4; ++i) {
    bytes[ConfigColorsAt + 2 * i] = pairs[i]->Fg;
    bytes[ConfigColorsAt + 2 * i + 1] = pairs[i]->Bg;
  }
  config.AnsiPath.Encode(Field<ConfigAnsiPathAt, PathString::Bytes>(bytes));
  config.DszPath.Encode(Field<ConfigDszPathAt, PathString::Bytes>(bytes));
  return bytes;
}

}  // namespace queue
