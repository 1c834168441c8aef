// The hand-off to the protocol driver and the clean-up of the queue afterwards.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "door/offer_table.h"
#include "platform/child_process.h"
#include "platform/record_file.h"

namespace door {

// The driver's words after its path: " PORT ", the port, " sz @" and the file list.
std::string DszArguments(std::string_view port, std::string_view fileListPath);
// The words the driver is run with: its path whole, then the words of DszArguments, so
// that a driver path or door folder holding a space still names one file.
std::vector<std::string> DszCommandWords(const std::string& dszPath, std::string_view port,
                                         std::string_view fileListPath);

// Writes the tagged slots' paths, CR LF after each, into a new file list: 0, or the DOS
// error when it cannot be written (nothing is left behind then). Count is the number of lines.
int WriteFileList(const OfferTable& table, const std::string& path, int& count);

// How the driver's run went, as far as the door can know it.
struct Delivery {
  bool Started = false;              // the driver ran (it may still have failed)
  platform::ChildResult Driver;      // how it ended, or why it could not start
  std::string NotStartedReason;      // for the log, when it did not start
  bool Logged = false;               // it wrote a transfer log with at least one line
  std::set<std::string> SentPaths;     // the paths that log names as sent whole
  std::set<std::string> SkippedPaths;  // those it names as refused by the caller's receiver
};

// The transfer never began: the driver did not start, or ended without a log with the
// shell's code for a program that cannot be run or found (126, 127), as dsz does when the sz
// that DSZ_SZ names is missing.
bool NeverSent(const Delivery& delivery);
// A driver that wrote no log is trusted with its exit status: 0 means all went.
bool EndedCleanly(const Delivery& delivery);
bool WasDelivered(const OfferSlot& slot, const Delivery& delivery);
// The caller untagged it, or their receiver skipped it (it had the file already).
bool WasDeclined(const OfferSlot& slot, const Delivery& delivery);
// An offered entry leaves the queue when the caller declined it or received it.
bool LeavesQueue(const OfferSlot& slot, const Delivery& delivery);
// The log line on the outcome, after "GV: Executing:".
std::string OutcomeLine(const OfferTable& table, const Delivery& delivery);

// Reads the transfer log the driver wrote at Path into Delivery; its lines count for the
// tagged slots of Table, the files the driver was given.
void ReadTransferLog(const std::string& path, const OfferTable& table, Delivery& delivery);

// Under the queue's exclusive lock: removes from the queue file as it is now exactly the
// offered entries that leave, matched by their bytes, then deletes the delete-after-sent
// files of all that left, but those an entry left in the queue still names. Failures of
// single steps are logged; a lock that cannot be had leaves the queue as it is, logged; a
// failure of the rewrite ends the program through the fatal I/O stop.
void CleanUpQueue(platform::RecordFile& queueFile, const OfferTable& table, const Delivery& delivery);

void StartDownload();

}  // namespace door
