// givromgr's sub-commands run in a fresh door folder, with the files to queue in the
// current folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "manager/command_line.h"
#include "platform/file_faults.h"
#include "queue/records.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace manager_test {

struct Ran {
  int Status = -1;
  std::string Out;
  std::string Err;
};

inline queue::QueueBytes Entry(const std::string& path, const std::string& user, bool deleteAfterSent = false,
                        bool canUntag = true) {
  queue::QueueEntry entry{};
  entry.FileName.Assign(path);
  entry.UserName.Assign(user);
  entry.DeleteAfterSent = deleteAfterSent;
  entry.CanUntag = canUntag;
  return queue::Encode_Queue_Entry(entry);
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clear_File_Faults();
    setenv("GIVRO_LOCK_WAIT", "0.3", 1);
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    oldFolder_ = buffer;
    ASSERT_EQ(chdir(files_.Path().c_str()), 0);
    std::filesystem::create_directory(files_ / "sub");
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "sub/D.ZIP", "-dash"}) test_support::Write_File(files_ / name, "x");
    // What makes door_ a door folder; the Manager's first start leaves it empty.
    test_support::Write_File(door_ / "GIVRO.CFG", "");
  }
  void TearDown() override {
    platform::Clear_File_Faults();
    unsetenv("GIVRO_LOCK_WAIT");
    if (chdir(oldFolder_.c_str()) != 0) std::abort();
  }

  // The command with --dir naming the door folder in front.
  Ran Run(std::vector<std::string> args) {
    args.insert(args.begin(), {"--dir", door_.Path()});
    return Run_Bare(args);
  }
  static Ran Run_Bare(const std::vector<std::string>& args, manager::CommandStreams streams = {}) {
    Ran ran;
    ran.Status = manager::Run_Command_Line(args, streams);
    ran.Out = streams.Out;
    ran.Err = streams.Err;
    return ran;
  }

  std::string Queue() const { return test_support::Read_File(door_ / "GIVRO.DAT"); }
  void Write_Queue(const std::string& bytes) const { test_support::Write_File(door_ / "GIVRO.DAT", bytes); }
  std::string File(const std::string& name) const { return files_ / name; }

  test_support::TempFolder door_;
  test_support::TempFolder files_;  // the current folder, holding the files to queue

 private:
  std::string oldFolder_;
};

inline std::string Str(const queue::QueueBytes& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace manager_test
