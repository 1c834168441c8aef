/*
 * Compares block-wise reading and writing of records with handling them one at a time. A
 * RecordReader or RecordWriter sits on an open RecordFile and moves several records per disk
 * access, yet results, error codes and injected faults must appear at the same record as without
 * blocks. Faults are armed through shared state, so each pass clears it and arms afresh.
 */
#include "platform/record_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/file_faults.h"
#include "tests/support/temp_folder.h"

namespace platform {
namespace {

using test_support::Read_File;
using test_support::TempFolder;
using test_support::Write_File;
using Record = std::array<std::uint8_t, 4>;

// The first byte is the record's number, so a record read from or written to the wrong place is
// recognised.
Record Numbered(std::uint8_t n) { return {n, 'r', 'e', 'c'}; }

std::string Records_Bytes(int count) {
  std::string bytes;
  for (int n = 0; n < count; ++n) {
    const Record r = Numbered(static_cast<std::uint8_t>(n));
    bytes.append(r.begin(), r.end());
  }
  return bytes;
}

class RecordBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override { Clear_File_Faults(); }
  void TearDown() override { Clear_File_Faults(); }

  // Each record's result through RecordFile alone and through a reader of blocks of three,
  // visiting Order, with whatever faults Arm sets before each pass.
  template <typename Arm>
  void Expect_Same_Results(const std::vector<std::uint64_t>& order, Arm arm) {
    std::vector<std::pair<int, Record>> alone, blocked;
    RecordFile file(4);
    ASSERT_EQ(file.Open(Folder / "R.DAT"), 0);
    // Clearing comes after Open and before arming, so the n-th seek or read is counted from the
    // first record of the pass. The second pass does the same and meets its faults at the same
    // records.
    Clear_File_Faults();
    arm();
    for (const std::uint64_t n : order) {
      Record got{};
      int rc = file.Seek(n);
      if (rc == 0) rc = file.Read(got);
      alone.emplace_back(rc, rc == 0 ? got : Record{});  // what a failed read leaves is no result
    }
    Clear_File_Faults();
    arm();
    // The reader shares the file and the position the first pass left; the seek before each read
    // makes that harmless.
    RecordReader reader(file, 3);
    for (const std::uint64_t n : order) {
      Record got{};
      int rc = reader.Seek(n);
      if (rc == 0) rc = reader.Read(got);
      blocked.emplace_back(rc, rc == 0 ? got : Record{});
    }
    EXPECT_EQ(blocked, alone);
  }

  TempFolder Folder;
};

// Forwards across block edges, back, past the end and into a trailing fragment; with faults
// armed for the n-th seek and read, which fire at the same records either way.
TEST_F(RecordBlocksTest, ReaderGivesEveryRecordTheResultReadingItAloneGives) {
  // The file has 42 bytes: records 0 to 9 and two stray bytes where record 10 would start. Record
  // 11 lies wholly past the end.
  Write_File(Folder / "R.DAT", Records_Bytes(10) + "ab");
  const std::vector<std::uint64_t> order = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 4, 2, 9, 3};
  Expect_Same_Results(order, [] {});
  // The fifth read is record 4, the middle of the block 3 to 5, so the fault must be noticed
  // inside a block and not just when one is loaded.
  Expect_Same_Results(order, [] { Fail_File_Step(FileStep::Read, 5); });
  Expect_Same_Results(order, [] {
    Fail_File_Step(FileStep::Read, 1, DosAccessDenied);
    Fail_File_Step(FileStep::Seek, 8);
    Fail_File_Step(FileStep::Read, 3, 0, "R.DAT");
  });
  Expect_Same_Results(order, [] { Fail_File_Step(FileStep::Read, 1, 0, "OTHER.DAT"); });

  RecordFile closed(4);
  RecordReader reader(closed);
  Record got{};
  EXPECT_EQ(reader.Seek(0), DosFileNotOpen);
  EXPECT_EQ(reader.Read(got), DosFileNotOpen);
}

TEST_F(RecordBlocksTest, WriterPutsTheRecordsAtThePositionInBlocks) {
  RecordFile file(4);
  ASSERT_EQ(file.Create(Folder / "W.DAT"), 0);
  ASSERT_EQ(file.Write(Numbered(0)), 0);
  // The writer starts at the file's current position, behind record 0. Blocks 1 to 3 and 4 to 6 go
  // out by themselves, and record 7 needs Write_Out.
  RecordWriter writer(file, 3);
  for (std::uint8_t n = 1; n < 8; ++n) ASSERT_EQ(writer.Write(Numbered(n)), 0);
  EXPECT_EQ(Read_File(Folder / "W.DAT"), Records_Bytes(7)) << "two full blocks are out, one record waits";
  ASSERT_EQ(writer.Write_Out(), 0);
  // A second call has nothing waiting and must not write the record again.
  ASSERT_EQ(writer.Write_Out(), 0);
  EXPECT_EQ(Read_File(Folder / "W.DAT"), Records_Bytes(8));
  EXPECT_EQ(file.Position(), 8u);
}

TEST_F(RecordBlocksTest, WriterFailuresComeFromTheSeamOrTheBlockWrite) {
  RecordFile file(4);
  ASSERT_EQ(file.Create(Folder / "W.DAT"), 0);
  RecordWriter writer(file, 3);
  Fail_File_Step(FileStep::Write, 2, DosAccessDenied);
  EXPECT_EQ(writer.Write(Numbered(0)), 0);
  // The fault hits when the record is handed in, although the block is not yet full. Records 0 and
  // 2 then end up side by side.
  EXPECT_EQ(writer.Write(Numbered(1)), DosAccessDenied);
  EXPECT_EQ(writer.Write(Numbered(2)), 0);
  ASSERT_EQ(writer.Write_Out(), 0);
  EXPECT_EQ(Read_File(Folder / "W.DAT"), Records_Bytes(1) + std::string(reinterpret_cast<const char*>(Numbered(2).data()), 4))
      << "the refused record is not written";

  Write_File(Folder / "RO.DAT", "");
  RecordFile readOnly(4);
  ASSERT_EQ(readOnly.Open_For_Reading(Folder / "RO.DAT"), 0);
  RecordWriter refused(readOnly, 2);
  // The first write only stores the record in the block, so the read-only file is not noticed
  // until the block is full or Write_Out is called.
  EXPECT_EQ(refused.Write(Numbered(0)), 0);
  EXPECT_NE(refused.Write(Numbered(1)), 0) << "the full block's write fails";
  EXPECT_EQ(refused.Write(Numbered(2)), 0);
  EXPECT_NE(refused.Write_Out(), 0);
}

}  // namespace
}  // namespace platform
