#include <gtest/gtest.h>

#include "doorkit/system_log.h"

namespace {

// Any root keeps a log path as it is; only a bare name or a relative path is the door folder's.
TEST(WindowsSystemLogTest, PathsWithARootOfAnyKindAreKept) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\LOGS\\node*N.log", "C:\\LOGS\\node3.log"},
      {"\\\\bbs\\logs\\GIVRO.LOG", "\\\\bbs\\logs\\GIVRO.LOG"},
      {"\\LOGS\\GIVRO.LOG", "\\LOGS\\GIVRO.LOG"},
      {"/var/log/bbs/node*N.log", "/var/log/bbs/node3.log"},
      {"D:GIVRO.LOG", "D:GIVRO.LOG"},
      {"logs\\node*n.log", "C:\\DOORS\\GIVRO\\logs\\node3.log"},
      {"", "C:\\DOORS\\GIVRO\\GIVRO.LOG"},
  };
  for (const auto& [setting, path] : cases)
    EXPECT_EQ(doorkit::LogPath(setting, "C:\\DOORS\\GIVRO\\", 3), path) << setting;
}

}  // namespace
