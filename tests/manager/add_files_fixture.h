// The Manager's Add Files with a file to pick in the current folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "manager/add_files.h"
#include "queue/records.h"
#include "tests/manager/manager_fixture.h"
#include "platform/file_names.h"

namespace manager_test {

constexpr std::size_t RecordBytes = queue::QueueEntry::Bytes;
constexpr const char* Picked = "ARCHIVE.ZIP";

// A record as the Manager appends it, laid out byte by byte: zero behind both strings.
inline std::string Expected_Record(const std::string& path, const std::string& user, bool deleteAfterSent,
                            bool canUntag) {
  std::string record(RecordBytes, '\0');
  record[0] = static_cast<char>(path.size());
  record.replace(1, path.size(), path);
  record[129] = static_cast<char>(user.size());
  record.replace(130, user.size(), user);
  record[165] = deleteAfterSent ? 1 : 0;
  record[166] = canUntag ? 1 : 0;
  return record;
}

class AddFilesTest : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    pickedPath_ = std::string(buffer) + platform::Path_Separator() + Picked;
    Write(Picked, "PK");
  }

  void Type(std::string_view text) {
    for (const char c : text) device_.Queue_Key(Key(c));
  }

  // One whole add: the file's name typed at the picker (which takes it in the folder
  // listed), the user's name and Enter, then the two answers.
  void Add_Keys(std::string_view name, char deleteAnswer, char untagAnswer) {
    Type(Picked);
    Keys({Enter});
    Type(name);
    Keys({Enter, Key(deleteAnswer), Key(untagAnswer)});
  }

  std::string Queue() const { return File(queue::QueueFileName); }

  std::string pickedPath_;
};

}  // namespace manager_test
