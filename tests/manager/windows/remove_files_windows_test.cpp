// Remove Files' name column for paths written the Windows way.
#include <gtest/gtest.h>

#include <string>

#include "manager/remove_files.h"
#include "queue/records.h"

namespace {

// The width 12 and two blanks put the dash at column 15: F.ZIP has 5 characters and gets 9 blanks.
// E:NODIR.TXT has no separator, so its drive stays part of the name.
TEST(RemoveFilesWindowsTest, TheNameIsThePartAfterTheLastBackslashOrSlash) {
  struct Case {
    const char* Path;
    const char* Line;
  };
  const Case cases[] = {
      {"C:\\BBS\\UPLOADS\\ARCHIVE.ZIP", "ARCHIVE.ZIP   -  GUEST"},
      {"D:\\files/mixed\\F.ZIP", "F.ZIP         -  GUEST"},
      {"\\\\SERVER\\SHARE\\NET.ZIP", "NET.ZIP       -  GUEST"},
      {"E:NODIR.TXT", "E:NODIR.TXT   -  GUEST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    queue::QueueEntry entry;
    entry.FileName.Assign(c.Path);
    entry.UserName.Assign("GUEST");
    EXPECT_EQ(manager::Remove_List_Line(entry, 12), c.Line);
  }
}

}  // namespace
