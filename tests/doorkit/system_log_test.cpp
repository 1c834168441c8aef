/*
 * Checks the log at two levels. The functions that build a line, a path or a style from plain
 * values are compared with exact strings, while the calls that write run against a temporary
 * folder and the result is read back. The writing tests steer doorkit::Log through environment
 * variables, set before the calls and removed after them so that later tests start without them.
 */
#include "doorkit/system_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "doorkit/doorkit.h"
#include "tests/support/environment.h"
#include "tests/support/temp_folder.h"

namespace {

// Month counts from 0 as in std::tm, so 0 is January and 11 December. Year and weekday stay zero,
// as no expected line shows them.
std::tm At(int day, int month, int hour, int minute, int second) {
  std::tm when{};
  when.tm_mday = day;
  when.tm_mon = month;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return when;
}

TEST(SystemLogTest, FullAndShortLines) {
  using doorkit::LogStyle;
  EXPECT_EQ(doorkit::FormatLogLine("GV: Givro v1.0", At(5, 0, 14, 22, 33), 1, LogStyle::Full),
            "> 05-Jan 14:22:33 RA01 GV: Givro v1.0\r\n");
  EXPECT_EQ(doorkit::FormatLogLine("Carrier lost.", At(28, 11, 9, 5, 0), 5, LogStyle::Full),
            "> 28-Dec 09:05:00 RA05 Carrier lost.\r\n");
  EXPECT_EQ(doorkit::FormatLogLine("x", At(1, 6, 0, 0, 0), 12, LogStyle::Full), "> 01-Jul 00:00:00 RA12 x\r\n");
  // Two digits are the least width for the node and not a limit: 5 becomes 05, while 123 stays
  // whole.
  EXPECT_EQ(doorkit::FormatLogLine("x", At(1, 6, 0, 0, 0), 123, LogStyle::Full), "> 01-Jul 00:00:00 RA123 x\r\n");
  EXPECT_EQ(doorkit::FormatLogLine("GV: Givro v1.0", At(5, 0, 14, 22, 33), 12, LogStyle::Short),
            "> 14:22:33  GV: Givro v1.0\r\n");
}

TEST(SystemLogTest, SettingsNodeAndDefaultPath) {
  EXPECT_EQ(doorkit::LogPath(nullptr, "/srv/door/", 3), "/srv/door/GIVRO.LOG");
  EXPECT_EQ(doorkit::LogPath("", "/srv/door/", 3), "/srv/door/GIVRO.LOG");
  // Not upper-cased; the first "*N" or "*n" is the node.
  EXPECT_EQ(doorkit::LogPath("/var/log/bbs/node*N.log", "/srv/door/", 3), "/var/log/bbs/node3.log");
  // Only the first mark is replaced: "Node*n" becomes "Node12" and the later "*N" stays as it is.
  EXPECT_EQ(doorkit::LogPath("/var/log/Node*n/*N.log", "/srv/door/", 12), "/var/log/Node12/*N.log");
  EXPECT_EQ(doorkit::LogPath("logs/sys.log", "/srv/door/", 1), "/srv/door/logs/sys.log");
  EXPECT_EQ(doorkit::LogStyleFrom("short"), doorkit::LogStyle::Short);
  EXPECT_EQ(doorkit::LogStyleFrom("SHORT"), doorkit::LogStyle::Short);
  EXPECT_EQ(doorkit::LogStyleFrom("full"), doorkit::LogStyle::Full);
  EXPECT_EQ(doorkit::LogStyleFrom(nullptr), doorkit::LogStyle::Full);
}

TEST(SystemLogTest, FirstLineCreatesTheFileAndLaterLinesAppend) {
  test_support::TempFolder folder;
  setenv("GIVRO_SYSLOG", (folder / "node*N.log").c_str(), 1);
  setenv("GIVRO_LOGSTYLE", "short", 1);
  doorkit::Log("GV: first");
  doorkit::Log("GV: second");
  unsetenv("GIVRO_SYSLOG");
  unsetenv("GIVRO_LOGSTYLE");
  const std::string text = test_support::Read_File(folder / "node1.log");
  // The time is the clock's own, so the length is checked instead: 23 characters for the first
  // line and 24 for the second, as "second" is one letter longer than "first", which makes 2 * 23
  // + 1 = 47.
  ASSERT_EQ(text.size(), 2 * std::string("> 00:00:00  GV: first\r\n").size() + 1);
  // Skips the 10 characters of "> " and the time.
  EXPECT_EQ(text.substr(10, 13), "  GV: first\r\n");
  EXPECT_TRUE(text.ends_with("  GV: second\r\n"));
}

TEST(SystemLogTest, AnUnwritableLogChangesNothing) {
  test_support::TempFolder folder;
  test_support::Write_File(folder / "plain", "x");
  // A regular file where a folder should be: cannot be created, even by root.
  doorkit::AppendLogLine(folder / "plain/GIVRO.LOG", "> line\r\n");
  EXPECT_EQ(test_support::Read_File(folder / "plain"), "x");
  setenv("GIVRO_SYSLOG", (folder / "plain/GIVRO.LOG").c_str(), 1);
  doorkit::Log("GV: lost");
  unsetenv("GIVRO_SYSLOG");
  EXPECT_EQ(test_support::Read_File(folder / "plain"), "x");
}

}  // namespace
