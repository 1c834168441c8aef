// The queue files of the rewrite tests: records whose every byte tells them apart, and a
// door folder with GIVRO.DAT open.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "queue/queue_rewrite.h"
#include "tests/support/temp_folder.h"

// Not in an anonymous namespace: the posix/ and windows/ tests of the rewrite share the
// fixture with the portable ones, and GoogleTest needs one fixture class per suite.
namespace queue {

using platform::FileStep;
using test_support::Read_File;
using test_support::TempFolder;

// A record whose every byte depends on N, garbage behind the lengths and odd flag bytes
// included, so that a record copied anything but raw shows.
inline QueueBytes Raw_Record(std::uint64_t n) {
  QueueBytes bytes;
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((n * 31 + i * 7) % 251);
  const std::string name = "/files/F" + std::to_string(n) + ".ZIP";
  bytes[0] = static_cast<std::uint8_t>(name.size());
  std::copy(name.begin(), name.end(), bytes.begin() + 1);
  bytes[129] = 4;
  bytes[165] = static_cast<std::uint8_t>(n % 3);  // 2 counts as yes and must stay 2
  return bytes;
}

inline std::string Records_Bytes(const std::vector<std::uint64_t>& numbers) {
  std::string out;
  for (const std::uint64_t n : numbers) {
    const QueueBytes raw = Raw_Record(n);
    out.append(reinterpret_cast<const char*>(raw.data()), raw.size());
  }
  return out;
}

inline std::vector<std::uint64_t> Up_To(std::uint64_t count) {
  std::vector<std::uint64_t> numbers;
  for (std::uint64_t n = 0; n < count; ++n) numbers.push_back(n);
  return numbers;
}

class QueueRewriteTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::Clear_File_Faults(); }
  void TearDown() override { platform::Clear_File_Faults(); }

  // Writes Count records into GIVRO.DAT and leaves it open in Queue.
  void Make_Queue(std::uint64_t count) {
    test_support::Write_File(QueuePath(), Records_Bytes(Up_To(count)));
    ASSERT_EQ(Queue.Open(QueuePath()), 0);
  }

  std::string QueuePath() const { return Folder / QueueFileName; }
  std::string TempPath() const { return Folder / Temp_Queue_File_Name(); }

  TempFolder Folder;
  platform::RecordFile Queue{QueueEntry::Bytes};
};

inline RewriteRules Keep_If(std::function<bool(std::uint64_t)> keep) {
  RewriteRules rules;
  rules.Keep = [keep](std::uint64_t n, const QueueBytes&) { return keep(n); };
  return rules;
}

}  // namespace queue
