/*
 * Checks ShowDisplayFile from the file on disk to the bytes that reach the output driver. Each
 * test writes or names a file in a temporary folder, calls the function, then compares its
 * returned reason and what the recording output holds. An empty reason means there is nothing to
 * report.
 */
#include <gtest/gtest.h>

#include <utility>

#include "doorkit/doorkit.h"
#include "tests/doorkit/recording_drivers.h"
#include "tests/support/temp_folder.h"

namespace doorkit_test {
// A name in Folder that opens something other than a file: a FIFO, a device.
std::string Not_A_File(const test_support::TempFolder& folder);
}  // namespace doorkit_test

namespace {

using doorkit_test::Not_A_File;

class DisplayFileTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so the recording starts empty and the drivers
  // are in place before the test body runs.
  void SetUp() override { doorkit::InstallDrivers(output_, input_); }
  test_support::TempFolder folder_;
  doorkit_test::RecordingOutput output_;
  doorkit_test::NoKeys input_;
};

TEST_F(DisplayFileTest, SendsTheFileUpToTheEndOfTextMark) {
  test_support::Write_File(folder_ / "welcome.ans", "\x1b[2J`a15:Hello\r\n\x1aSAUCE00 metadata");
  EXPECT_EQ(doorkit::ShowDisplayFile(folder_ / "welcome.ans", "", false), "");
  EXPECT_EQ(output_.Sent, "\x1b[2J`a15:Hello\r\n");
}

TEST_F(DisplayFileTest, AnythingThatCannotBeOpenedAsAFileShowsNothingAndSaysWhy) {
  const std::pair<std::string, std::string> cases[] = {
      {folder_ / "missing.ans", "No such file or directory"},
      {folder_.Path(), "Is a directory"},
      {Not_A_File(folder_), "not a regular file"},
      {"", ""},  // no welcome screen configured
  };
  // Sent is compared once after the loop, so output from one of the four names would show there.
  for (const auto& [name, why] : cases) EXPECT_EQ(doorkit::ShowDisplayFile(name, "", false), why) << name;
  EXPECT_EQ(output_.Sent, "");
}

TEST_F(DisplayFileTest, ALargeBinaryFilePassesInBoundedPieces) {
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  // Values run from 0 to 250 with 0x1a replaced by 0, since that byte would end the text early.
  // The period 251 does not divide 4096, so swapped or repeated pieces would not compare equal.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251 == 0x1a ? 0 : i % 251);
  test_support::Write_File(folder_ / "big.bin", bytes);
  doorkit::ShowDisplayFile(folder_ / "big.bin", "", false);
  EXPECT_EQ(output_.Sent, bytes);
  for (const auto& piece : output_.Pieces) EXPECT_LE(piece.size(), 4096u);
}

}  // namespace
