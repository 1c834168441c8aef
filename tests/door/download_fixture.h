// The download tests' fixture: a door folder with its queue, and offer tables to clean up.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/download.h"
#include "platform/environment.h"
#include "platform/file_faults.h"
#include "queue/queue_rewrite.h"
#include "tests/support/temp_folder.h"

namespace door {

using test_support::Read_File;
using test_support::Write_File;

// GoogleTest builds a new object for each test, so each one works in a Folder of its own. File
// faults are cleared before and after, so that one armed by a test cannot strike in the next.
class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clear_File_Faults();
    platform::Set_Environment("GIVRO_SYSLOG", Folder / "GIVRO.LOG");
    platform::Set_Environment("GIVRO_LOGSTYLE", "short");
  }
  void TearDown() override { platform::Clear_File_Faults(); }

  std::string File(const std::string& name) {
    const std::string path = Folder / name;
    // The content is the bare name, so the size is known from it: SENT.ZIP holds 8 bytes, the
    // figure a transfer log line gives for it.
    Write_File(path, name);
    return path;
  }

  static queue::QueueBytes Record(const std::string& file, const std::string& user, bool deleteAfterSent) {
    queue::QueueEntry entry;
    entry.FileName.Assign(file);
    entry.UserName.Assign(user);
    entry.DeleteAfterSent = deleteAfterSent;
    return queue::Encode_Queue_Entry(entry);
  }

  static std::string Bytes(const queue::QueueBytes& raw) { return {reinterpret_cast<const char*>(raw.data()), raw.size()}; }

  std::string Record_Bytes(const std::string& file, const std::string& user, bool deleteAfterSent) {
    return Bytes(Record(file, user, deleteAfterSent));
  }

  // Slot k of Paths loaded from record RecordNos[k], queued for DEMO; Marked[k] says
  // delete-after-sent (none when empty).
  static OfferTable Table(const std::vector<std::string>& paths, const std::vector<std::uint64_t>& recordNos,
                          const std::vector<int>& tagged, const std::vector<int>& marked = {}) {
    OfferTable table;
    // All lists run by the same k, so recordNos and tagged need an entry for each path, and so
    // does marked unless it is empty.
    for (std::size_t k = 0; k < paths.size(); ++k) {
      table[k].FileName = paths[k];
      table[k].Tagged = static_cast<std::uint8_t>(tagged[k]);
      table[k].RecordNo = recordNos[k];
      table[k].Record = Record(paths[k], "DEMO", !marked.empty() && marked[k] != 0);
    }
    return table;
  }

  // Started and otherwise at its defaults: exit code 0 and no transfer log, which counts every
  // tagged file as sent. Tests change single fields from here.
  static Delivery Clean_Exit() {
    Delivery delivery;
    delivery.Started = true;
    return delivery;
  }

  std::string Log() { return Read_File(Folder / "GIVRO.LOG"); }

  test_support::TempFolder Folder;
};

}  // namespace door
