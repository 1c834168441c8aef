// A started screen framework on a headless device, with the program seeming to live in a
// folder of its own so that screen files land there; everything reset after every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/free_memory.h"
#include "platform/headless_device.h"
#include "platform/program_path.h"
#include "platform/text_page.h"
#include "tests/console/console_fixture.h"
#include "tests/support/temp_folder.h"
#include "ui/framework.h"
#include "ui/keys.h"
#include "ui/menu_bar.h"
#include "ui/save_stack.h"
#include "ui/screen.h"

namespace ui {

class UiTest : public console::ConsoleTest {
 protected:
  void SetUp() override {
    const std::string link = programFolder_ / "givromgr";
    std::error_code noLinks;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", noLinks);
    if (!noLinks) std::filesystem::create_symlink(self, link);
    platform::Init_Program_Path(link.c_str());
    // Where only the system tells the program's path (Windows), the test says where it lives.
    if (platform::Program_Path() != link) platform::Set_Program_Path_For_Test(link);
    ConsoleTest::SetUp();
    Start_Framework();
  }

  void TearDown() override {
    Reset_Framework();
    ConsoleTest::TearDown();
    platform::Set_Free_Memory_For_Test(std::nullopt);
    platform::Clear_File_Faults();
  }

 public:
  using ConsoleTest::At;
  using ConsoleTest::Page;
  using ConsoleTest::Text;
  static std::string Shown_Text(const platform::TextPage& page, int row, int first, int last) {
    return page.Row_Text(row).substr(first - 1, last - first + 1);
  }
  static std::uint8_t Attr(std::uint8_t fg, std::uint8_t bg) { return static_cast<std::uint8_t>(bg * 16 + fg); }

  static std::vector<platform::TextCell> Snapshot(const platform::TextPage& page = Page()) {
    const platform::TextCell* cells = page.Cells();
    return {cells, cells + platform::PageColumns * page.Rows()};
  }
  // Every cell different from its neighbours, hint line included, so a restore that is off
  // by a cell or misses one shows.
  static void Paint_Pattern(int seed = 0) {
    for (int y = 1; y <= Page().Rows(); ++y)
      for (int x = 1; x <= platform::PageColumns; ++x)
        Page().At(x, y) = {static_cast<std::uint8_t>('A' + (x + y + seed) % 26),
                           static_cast<std::uint8_t>((x * 7 + y * 3 + seed) % 128)};
  }

  const std::string& Program_Folder() const { return programFolder_.Path(); }

  // From now on, whenever the program waits with the keys used up, the next stage runs: it
  // looks at the screen and queues more keys. A wait that no stage answers stops the run,
  // since returning would let the program poll for ever; Waiter names it in the message.
  void Run_Stages_At_Waits(std::string waiter) {
    device_.On_Script_Exhausted([this, waiter = std::move(waiter)] {
      if (stages_.empty()) {
        std::fprintf(stderr, "%s waits for a key the test did not queue\n", waiter.c_str());
        std::abort();
      }
      const std::function<void()> stage = std::move(stages_.front());
      stages_.pop_front();
      stage();
    });
  }
  void Then(std::function<void()> stage) { stages_.push_back(std::move(stage)); }

  test_support::TempFolder programFolder_;
  std::deque<std::function<void()>> stages_;
};

// Pages compared cell by cell, naming the first cell that differs.
inline ::testing::AssertionResult Same_Cells(const std::vector<platform::TextCell>& expected,
                                             const std::vector<platform::TextCell>& actual) {
  if (expected.size() != actual.size()) return ::testing::AssertionFailure() << "the pages differ in size";
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (expected[i].Char != actual[i].Char || expected[i].Attr != actual[i].Attr) {
      return ::testing::AssertionFailure()
             << "cell (" << i % platform::PageColumns + 1 << ", " << i / platform::PageColumns + 1 << ") is "
             << int(actual[i].Char) << "/" << int(actual[i].Attr) << ", expected " << int(expected[i].Char) << "/"
             << int(expected[i].Attr);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace ui
