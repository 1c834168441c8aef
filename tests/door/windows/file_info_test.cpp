// The information panel's file sizes on Windows: devices and folders under a queued name.
#include "door/file_info.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace door {
namespace {

// The file is written as A.ZIP and its size asked for as a.zip, so the lookup has to ignore case.
TEST(FileInfoTest, OnlyARegularFileHasASize) {
  test_support::TempFolder folder;
  test_support::Write_File(folder / "A.ZIP", std::string(1234, 'z'));
  EXPECT_EQ(FileSize(folder / "a.zip"), std::optional<std::uint64_t>(1234));
  EXPECT_EQ(WhyNotReadable(folder / "A.ZIP"), "");

  struct Case {
    std::string Path;
    std::string Why;
  };
  // Nothing is written under the last three names with a file part, yet only GONE.ZIP may be
  // reported as missing. NUL and COM1.ZIP name devices, so they need the other reason.
  for (const Case& c : {Case{folder / "NUL", "not a regular file"}, Case{folder / "COM1.ZIP", "not a regular file"},
                        Case{folder.Path(), "not a regular file"},
                        Case{folder / "GONE.ZIP", "No such file or directory"}}) {
    SCOPED_TRACE(c.Path);
    EXPECT_EQ(FileSize(c.Path), std::nullopt);
    EXPECT_EQ(WhyNotReadable(c.Path), c.Why);
  }
}

}  // namespace
}  // namespace door
