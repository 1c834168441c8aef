// The hand-off to the protocol driver and the clean-up of the queue afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "door/offer_table.h"
#include "platform/record_file.h"

namespace door {

// The driver's words after its path: " PORT ", the port, " sz @" and the file list.
std::string DszArguments(std::string_view port, std::string_view fileListPath);
// The words the driver is run with: its path whole, then the words of DszArguments, so
// that a driver path or door folder holding a space still names one file.
std::vector<std::string> DszCommandWords(const std::string& dszPath, std::string_view port,
                                         std::string_view fileListPath);

// Writes the tagged slots' paths, CR LF after each, into a new file list; false when it
// cannot be written (nothing is left behind then). Count is the number of lines.
bool WriteFileList(const OfferTable& table, const std::string& path, int& count);

// Deletes the delete-after-sent files of every offered entry and the file list, then
// rewrites the queue file without the offered entries. Failures of single steps are
// logged; a failure of the rewrite ends the program through the fatal I/O stop.
void CleanUpQueue(platform::RecordFile& queueFile, const OfferTable& table, const std::string& fileListPath);

void StartDownload();

}  // namespace door
