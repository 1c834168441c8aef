// Where the door stopped with a runtime error: the number the kit's log line shows after
// "0000:". One per file step that ends the door when it fails; README lists them.
#pragma once

#include <cstdint>

#include "queue/queue_rewrite.h"

namespace door {

// Reading the queue file at start-up: its size, the seek to its start, a read before the
// caller's first entry and a read after it.
inline constexpr std::uint16_t SiteScanSize = 0x0110;
inline constexpr std::uint16_t SiteScanSeek = 0x0111;
inline constexpr std::uint16_t SiteScanRead = 0x0112;
inline constexpr std::uint16_t SiteLoadRead = 0x0122;
// Closing the file list for the transfer.
inline constexpr std::uint16_t SiteFileListClose = 0x0301;
// The queue rewrite after the transfer: 0x0310 plus the step that failed.
inline constexpr std::uint16_t SiteRewriteBase = 0x0310;

inline std::uint16_t RewriteSite(queue::RewriteStep step) {
  return static_cast<std::uint16_t>(SiteRewriteBase + static_cast<std::uint16_t>(step));
}

}  // namespace door
