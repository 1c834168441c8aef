// The panel that tells the caller how many files wait for them, their size and the time
// they take.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace door {

// The connect speed the estimate uses: a local call (0) counts as 14400.
std::uint32_t EstimateSpeed(std::uint32_t connectSpeed);
// Whole minutes, truncated, to send Total bytes at Speed bits per second.
std::uint64_t DownloadMinutes(std::uint64_t totalBytes, std::uint32_t speed);
// The size of a regular file; nothing for anything else or a file that cannot be opened.
std::optional<std::uint64_t> FileSize(const std::string& path);
// Why the door cannot read Path as a regular file (the system's reason); "" when it can.
std::string WhyNotReadable(const std::string& path);

void ShowFileInfo();

}  // namespace door
