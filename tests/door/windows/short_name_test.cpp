#include <gtest/gtest.h>

#include "door/file_grid.h"

namespace door {
namespace {

// Queued paths on Windows are drive paths with either slash.
TEST(WindowsShortNameTest, TheNameAfterTheLastSlashOfEitherKind) {
  EXPECT_EQ(ShortName("C:\\FILES\\A.ZIP"), "A.ZIP       ");
  EXPECT_EQ(ShortName("Z:\\srv/files\\B.ZIP"), "B.ZIP       ");
  EXPECT_EQ(ShortName("C:/DOORS/GIVRO/dsz.exe"), "dsz.exe     ");
  EXPECT_EQ(ShortName("\\\\server\\share\\LONGER_THAN_12.ZIP"), "LONGER_THAN_12.ZIP");
}

}  // namespace
}  // namespace door
