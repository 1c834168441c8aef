#include "door/download.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fatal_stop.h"
#include "platform/file_faults.h"
#include "queue/queue_rewrite.h"
#include "tests/support/temp_folder.h"

namespace door {
namespace {

using test_support::Read_File;
using test_support::Write_File;

class DownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clear_File_Faults();
    setenv("GIVRO_SYSLOG", (Folder / "GIVRO.LOG").c_str(), 1);
    setenv("GIVRO_LOGSTYLE", "short", 1);
  }
  void TearDown() override { platform::Clear_File_Faults(); }

  std::string File(const std::string& name) {
    const std::string path = Folder / name;
    Write_File(path, name);
    return path;
  }

  // Slot k of Paths loaded from record RecordNos[k].
  static OfferTable Table(const std::vector<std::string>& paths, const std::vector<std::uint64_t>& recordNos,
                          const std::vector<int>& tagged) {
    OfferTable table;
    for (std::size_t k = 0; k < paths.size(); ++k) table[k] = {paths[k], static_cast<std::uint8_t>(tagged[k]), recordNos[k]};
    return table;
  }

  std::string Record_Bytes(const std::string& file, const std::string& user, bool deleteAfterSent) {
    queue::QueueEntry entry;
    entry.FileName.Assign(file);
    entry.UserName.Assign(user);
    entry.DeleteAfterSent = deleteAfterSent;
    const queue::QueueBytes raw = queue::Encode_Queue_Entry(entry);
    return {reinterpret_cast<const char*>(raw.data()), raw.size()};
  }

  std::string Log() { return Read_File(Folder / "GIVRO.LOG"); }

  test_support::TempFolder Folder;
};

TEST_F(DownloadTest, FileListHoldsTheTaggedPathsInSlotOrder) {
  const OfferTable table = Table({"/f/A.ZIP", "/f/B.ZIP", "/f/C D.ZIP"}, {0, 1, 2}, {1, 0, 1});
  int count = -1;
  ASSERT_TRUE(WriteFileList(table, Folder / "FILES.LST", count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Read_File(Folder / "FILES.LST"), "/f/A.ZIP\r\n/f/C D.ZIP\r\n");

  ASSERT_TRUE(WriteFileList(Table({"/f/A.ZIP"}, {0}, {0}), Folder / "FILES.LST", count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(Read_File(Folder / "FILES.LST"), "");

  EXPECT_FALSE(WriteFileList(table, Folder / "missing/FILES.LST", count));
  platform::Fail_File_Step(platform::FileStep::Write, 2);
  EXPECT_FALSE(WriteFileList(table, Folder / "FILES.LST", count));
  EXPECT_FALSE(platform::File_Exists(Folder / "FILES.LST")) << "a half-written list is not left behind";
}

TEST_F(DownloadTest, CleanUpDropsOfferedEntriesAndDeletesMarkedFiles) {
  const std::string kept = File("KEPT.ZIP"), gone = File("GONE.ZIP"), untagged = File("UNTAGGED.ZIP");
  const std::string missing = Folder / "ALREADY_GONE.ZIP";
  const std::string queueBytes = Record_Bytes("/other/1", "OTHER", true) + Record_Bytes(kept, "DEMO", false) +
                                 Record_Bytes(gone, "DEMO", true) + Record_Bytes("/other/2", "OTHER", false) +
                                 Record_Bytes(untagged, "DEMO", true) + Record_Bytes(missing, "DEMO", true) +
                                 Record_Bytes("/other/3", "DEMO", true);
  Write_File(Folder / "GIVRO.DAT", queueBytes);
  File("FILES.LST");
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);

  // Record 6 is the caller's too but was not loaded (as a 31st entry would not be).
  CleanUpQueue(queueFile, Table({kept, gone, untagged, missing}, {1, 2, 4, 5}, {1, 1, 0, 1}), Folder / "FILES.LST");

  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"),
            queueBytes.substr(0, 167) + queueBytes.substr(3 * 167, 167) + queueBytes.substr(6 * 167, 167));
  EXPECT_TRUE(platform::File_Exists(kept));
  EXPECT_FALSE(platform::File_Exists(gone));
  EXPECT_FALSE(platform::File_Exists(untagged)) << "an untagged offered file goes too";
  EXPECT_FALSE(platform::File_Exists(Folder / "FILES.LST"));
  EXPECT_FALSE(platform::File_Exists(Folder / "GIVRODAT.TMP"));
  EXPECT_NE(Log().find("GV: Error deleting file: ALREADY_GONE.ZIP\r\n"), std::string::npos) << Log();
  EXPECT_EQ(Log().find("GV: Error deleting DSZ file list"), std::string::npos);
  EXPECT_TRUE(queueFile.Is_Open());
}

TEST_F(DownloadTest, CleanUpLogsItsStepFailuresAndGoesOn) {
  const std::string marked = File("MARKED.ZIP");
  const std::string queueBytes = Record_Bytes(marked, "DEMO", true) + Record_Bytes("/other/1", "OTHER", false);
  Write_File(Folder / "GIVRO.DAT", queueBytes);
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  ASSERT_EQ(queueFile.Open(Folder / "GIVRO.DAT"), 0);

  // The offered record cannot be read back, so its file stays; no file list exists.
  platform::Fail_File_Step(platform::FileStep::Read, 1, 0, "GIVRO.DAT");
  CleanUpQueue(queueFile, Table({marked}, {0}, {1}), Folder / "FILES.LST");

  EXPECT_TRUE(platform::File_Exists(marked));
  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), queueBytes.substr(167));
  const std::string log = Log();
  EXPECT_NE(log.find("GV: Error reading data file\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GV: Error deleting DSZ file list\r\n"), std::string::npos) << log;
}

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
        CleanUpQueue(queueFile, table, Folder / "FILES.LST");
      },
      ::testing::ExitedWithCode(5), "stop 5 at 0318");
  EXPECT_EQ(Read_File(Folder / "GIVRO.DAT"), queueBytes);
  EXPECT_FALSE(platform::File_Exists(Folder / "GIVRODAT.TMP"));
}

TEST_F(DownloadTest, CommandWordsFollowTheDriverPath) {
  EXPECT_EQ(DszArguments("1", "/doors/givro/FILES.LST"), " PORT 1 sz @/doors/givro/FILES.LST");
  EXPECT_EQ(DszArguments("", "/d/FILES.LST"), " PORT  sz @/d/FILES.LST");
}

TEST_F(DownloadTest, PathsWithSpacesStayOneWordEach) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(DszCommandWords("/opt/my tools/dsz", "1", "/bbs/my doors/FILES.LST"),
            (Words{"/opt/my tools/dsz", "PORT", "1", "sz", "@/bbs/my doors/FILES.LST"}));
  // Without a port the words close up, as a command line split at blanks does.
  EXPECT_EQ(DszCommandWords("dsz", "", "/d/FILES.LST"), (Words{"dsz", "PORT", "sz", "@/d/FILES.LST"}));
}

}  // namespace
}  // namespace door
