// Drop-file failures as a sysop reads them on a POSIX system.
#include "doorkit/drop_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/doorkit/drop_file_folder.h"

namespace {

using doorkit_test::DropFileFolderTest;

// Each failure names the file and says what is wrong with it, on one line.
TEST_F(DropFileFolderTest, MissingOrUnreadableDropFile) {
  // Path() ends in a separator while the messages name the folder without one, so the last
  // character is dropped.
  const std::string folder = folder_.Path().substr(0, folder_.Path().size() - 1);
  const Failure cases[] = {
      {"", "", folder_.Path(),
       "givro: no drop file (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS or DORINFO1.DEF) in " + folder},
      {"EXITINFO.BBS", std::string(100, '\0'), folder_.Path(),
       "givro: cannot read the drop file " + folder + "/EXITINFO.BBS: it is 100 bytes long, EXITINFO.BBS needs at "
       "least 452"},
      {"door32.sys", "2\r\n0\r\n", folder_ / "DOOR32.SYS",
       "givro: cannot read the drop file " + folder + "/door32.sys: it has 2 lines, DOOR32.SYS needs at least 10"},
      {"DOOR.SYS", "COM1:\n", folder_ / "DOOR.SYS",
       "givro: cannot read the drop file " + folder + "/DOOR.SYS: it has 1 line, DOOR.SYS needs at least 20"},
      {"", "", folder_ / "gone/DOOR32.SYS",
       "givro: the drop file " + folder + "/gone/DOOR32.SYS does not exist (No such file or directory)"},
      {"", "", folder_ / "notes.txt", "givro: the drop file " + folder + "/notes.txt does not exist (No such file or directory)"},
      {"notes.txt", "hello", folder_ / "notes.txt",
       "givro: " + folder + "/notes.txt is not a drop file the door reads (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS or "
       "DORINFO1.DEF)"},
  };
  // The rows also fix finer points. "2\r\n0\r\n" counts as 2 lines, so a closing line end does not
  // start a third, and a single line is reported as "1 line". A file stored as door32.sys is found
  // when DOOR32.SYS is asked for, and the message uses the stored spelling. A missing file is
  // reported with the spelling that was asked for.
  Expect_Failures(cases);
}

}  // namespace
