// The clean-up stopped or killed midway, in death tests: these need the child to share the
// parent's folder, as a forked child does.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "door/download.h"
#include "platform/fatal_stop.h"
#include "platform/file_faults.h"
#include "queue/queue_rewrite.h"
#include "tests/door/download_fixture.h"

namespace door {
namespace {

// The rename is the step that puts the rewritten queue in place, so a failure there must leave the
// old queue whole. The fault makes the first rename fail with code 5, and the child has to end
// with that same code after the hook has printed it and the site.
TEST_F(DownloadTest, AFailedRewriteStopsWithItsSiteAndKeepsTheQueue) {
  const std::string queueBytes = Record_Bytes("/f/A.ZIP", "DEMO", false) + Record_Bytes("/other/1", "OTHER", false);
  Write_File(Folder / "GIVRO.DAT", queueBytes);
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);
  const OfferTable table = Table({"/f/A.ZIP"}, {0}, {1});

  EXPECT_EXIT(
      {
        platform::Set_Fatal_Stop_Hook([](int code, std::uint16_t site) {
          std::fprintf(stderr, "stop %d at %04X\n", code, site);
          return false;
        });
        platform::Fail_File_Step(platform::FileStep::Rename, 1, 5);
        CleanUpQueue(queueFile, table, Clean_Exit());
      },
      ::testing::ExitedWithCode(5), "stop 5 at 0318");
  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), queueBytes);
  EXPECT_FALSE(platform::File_Exists(Folder / queue::Temp_Queue_File_Name()));
}

// Killed at any step of the clean-up, the door leaves the old queue or the new one, and no
// file whose entry is still queued is gone; the next clean-up finishes the work.
TEST_F(DownloadTest, KilledAtAnyCleanUpStepLeavesTheOldOrTheNewQueue) {
  // Occurrence tells steps of the same kind apart. Flush is listed twice, first for the temporary
  // file and then for the folder once the rename is done.
  struct Step {
    const char* Name;
    platform::FileStep Step;
    int Occurrence;
    const char* Path;
  } steps[] = {
      {"reading the queue", platform::FileStep::Read, 1, "GIVRO.DAT"},
      {"creating the temporary file", platform::FileStep::Create, 1, "GIVRODAT-"},
      {"writing it", platform::FileStep::Write, 1, "GIVRODAT-"},
      {"forcing it to disk", platform::FileStep::Flush, 1, "GIVRODAT-"},
      {"closing it", platform::FileStep::Close, 1, "GIVRODAT-"},
      {"renaming it", platform::FileStep::Rename, 1, "GIVRODAT-"},
      {"syncing the folder", platform::FileStep::Flush, 2, ""},
      {"reopening the queue", platform::FileStep::Open, 1, "GIVRO.DAT"},
      {"deleting the sent file", platform::FileStep::Delete, 1, "A.ZIP"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.Name);
    const std::string a = File("A.ZIP");
    const OfferTable table = Table({a}, {0}, {1}, {1});
    const std::string other = Record_Bytes("/other/1", "OTHER", false);
    const std::string before = Bytes(table[0].Record) + other;
    Write_File(Folder / "GIVRO.DAT", before);
    platform::RecordFile queueFile(queue::QueueEntry::Bytes);
    ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);

    // The exit with 0 is reached only if the fault never fires. That is not a death by SIGKILL, so
    // a row whose step no longer happens fails here instead of passing unnoticed.
    EXPECT_EXIT(
        {
          platform::Fail_File_Step(step.Step, step.Occurrence, platform::KillProcess, step.Path);
          CleanUpQueue(queueFile, table, Clean_Exit());
          std::exit(0);
        },
        ::testing::KilledBySignal(SIGKILL), "");
    const std::string after = Read_File(Folder / "GIVRO.DAT");
    EXPECT_TRUE(after == before || after == other);
    if (after == before) {
      EXPECT_TRUE(platform::File_Exists(a)) << "its entry is still queued";
    }

    // The child may have renamed a new file over GIVRO.DAT. The parent's handle was opened before
    // that and would still refer to the replaced file, so it is opened again by name.
    queueFile.Close();
    ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);
    // The fault was set in the child alone, so this run goes through. It must reach the same end
    // from either queue, whether the sent record is still there or already gone.
    CleanUpQueue(queueFile, table, Clean_Exit());
    EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), other);
    for (const auto& item : std::filesystem::directory_iterator(Folder.Path()))
      EXPECT_FALSE(item.path().filename().string().starts_with("GIVRODAT")) << item.path();
    platform::Delete_File(a);
  }
}

}  // namespace
}  // namespace door
