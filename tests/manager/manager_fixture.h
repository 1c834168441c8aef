// The Manager on a headless device in a fresh current folder. Keys are queued up front;
// a stage runs each time the program waits with the keys used up, so a test can look at
// the screen in the middle of a flow and queue the next keys.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/console.h"
#include "manager/main_menu.h"
#include "manager/manager_state.h"
#include "platform/fatal_stop.h"
#include "platform/file_faults.h"
#include "platform/headless_device.h"
#include "queue/records.h"
#include "tests/support/bios_keys.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"
#include "ui/file_picker.h"
#include "ui/form_engine.h"
#include "ui/framework.h"
#include "ui/line_editor.h"
#include "ui/pick_list.h"

namespace manager_test {

using test_support::Down;
using test_support::Enter;
using test_support::Esc;
using test_support::Key;
using test_support::Left;
using test_support::Right;
using test_support::Space;
using test_support::Up;

// A queue entry with bytes behind both strings, so that a copy that does not move raw
// records shows.
inline queue::QueueBytes Entry_Bytes(const std::string& path, const std::string& user, std::uint8_t filler = 0x5A) {
  queue::QueueEntry entry;
  entry.FileName.Chars.fill(filler);
  entry.UserName.Chars.fill(filler);
  entry.FileName.Assign(path);
  entry.UserName.Assign(user);
  entry.CanUntag = true;
  return queue::Encode_Queue_Entry(entry);
}

inline std::string As_String(const queue::QueueBytes& bytes) { return {bytes.begin(), bytes.end()}; }

class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    oldFolder_ = buffer;
    setenv(FolderVariable, folder_.Path().c_str(), 1);
    ASSERT_EQ(chdir(folder_.Path().c_str()), 0);
    platform::Clear_File_Faults();
    platform::Set_Fatal_Stop_Hook(nullptr);
    manager::Reset_Manager();
    console::Reset_Console();
    ui::Reset_Framework();
    ui::Reset_Form_Engine();
    platform::Install_Screen_Device(&device_);
    device_.On_Script_Exhausted([this] { Next_Stage(); });
    console::Start_Console();
    ui::Start_Framework();
    ui::Init_Form_Engine();
    ui::Init_Line_Editor();
    ui::Init_File_Picker();
    ui::Pick_List_Defaults();
    // An end that a test does not expect would end the test program with exit code 0,
    // which looks like a pass.
    EndAllowed = false;
    ui::Set_End_Procedure([] {
      if (EndAllowed) return;
      std::fputs("manager test: the program ended where the test did not expect it\n", stderr);
      std::abort();
    });
  }

  void TearDown() override {
    manager::Reset_Manager();
    ui::Reset_Form_Engine();
    ui::Reset_Framework();
    console::Reset_Console();
    platform::Install_Screen_Device(nullptr);
    platform::Clear_File_Faults();
    if (chdir(oldFolder_.c_str()) != 0) std::abort();
  }

  // Where there is no fork (Windows), a death test's statement runs in a new run of the test
  // program, which sets the test up again: it works on the folder of the run that started it,
  // so that the test sees what the statement left.
  static constexpr const char* FolderVariable = "GIVRO_MANAGER_TEST_FOLDER";
  static test_support::TempFolder Folder_Of_This_Run() {
    const char* parent = std::getenv(FolderVariable);
    if (!GTEST_FLAG_GET(internal_run_death_test).empty() && parent != nullptr)
      return test_support::TempFolder(test_support::TempFolder::Existing{}, parent);
    return test_support::TempFolder();
  }

  void Keys(std::initializer_list<platform::BiosKey> keys) { test_support::Queue_Keys(device_, keys); }
  // Inside EXPECT_EXIT, before a statement that ends the program through End_Program.
  static void Allow_End() { EndAllowed = true; }

  // Quit answered with Y: GIVRO.CFG is written and the program ends with exit code 0.
  void Quit_And_Save() {
    EXPECT_EXIT(
        {
          Allow_End();
          Keys({Key('y')});
          manager::Quit_Manager();
        },
        ::testing::ExitedWithCode(0), "");
  }

  // Runs at the next wait that finds no key queued.
  void Then(std::function<void()> stage) { stages_.push_back(std::move(stage)); }

  // Characters of columns First..Last of a row, as last shown.
  std::string Shown(int row, int first = 1, int last = 80) const {
    return device_.Shown_Page().Row_Text(row).substr(first - 1, last - first + 1);
  }
  const platform::TextPage& Shown_Page() const { return device_.Shown_Page(); }

  std::string File(const std::string& name) const { return test_support::Read_File(folder_ / name); }
  void Write(const std::string& name, const std::string& bytes) const { test_support::Write_File(folder_ / name, bytes); }
  bool Exists(const std::string& name) const { return access((folder_ / name).c_str(), F_OK) == 0; }

  // A queue file of Count entries F1.ZIP .. Fn.ZIP for U1 .. Un.
  std::vector<std::string> Write_Queue(int count) const {
    std::vector<std::string> records;
    std::string bytes;
    for (int i = 1; i <= count; ++i) {
      records.push_back(As_String(Entry_Bytes("/files/F" + std::to_string(i) + ".ZIP", "U" + std::to_string(i),
                                              static_cast<std::uint8_t>(i))));
      bytes += records.back();
    }
    Write(queue::QueueFileName, bytes);
    return records;
  }

  // Start-up on a folder that already holds a readable configuration, so no box waits.
  void Start_With_Config(const std::string& config = std::string(queue::ConfigRecord::Bytes, '\0')) {
    Write(queue::ConfigFileName, config);
    manager::Start_Manager();
  }

  test_support::TempFolder folder_ = Folder_Of_This_Run();
  platform::HeadlessDevice device_;

 private:
  void Next_Stage() {
    if (stages_.empty()) {
      std::fputs("manager test: the program waits for a key the test did not queue\n", stderr);
      std::abort();
    }
    std::function<void()> stage = std::move(stages_.front());
    stages_.pop_front();
    stage();
  }

  static inline bool EndAllowed = false;
  std::string oldFolder_;
  std::deque<std::function<void()>> stages_;
};

}  // namespace manager_test
