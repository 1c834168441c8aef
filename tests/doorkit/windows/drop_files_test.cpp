// Drop-file failures as a sysop reads them on Windows: backslashes, names in any case.
#include "doorkit/drop_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/doorkit/drop_file_folder.h"

namespace {

using doorkit_test::DropFileFolderTest;

TEST_F(DropFileFolderTest, MissingOrUnreadableDropFileOnWindows) {
  const std::string folder = folder_.Path().substr(0, folder_.Path().size() - 1);
  const Failure cases[] = {
      {"", "", folder_.Path(),
       "givro: no drop file (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS or DORINFO1.DEF) in " + folder},
      {"exitinfo.bbs", std::string(100, '\0'), folder,
       "givro: cannot read the drop file " + folder + "\\EXITINFO.BBS: it is 100 bytes long, EXITINFO.BBS needs at "
       "least 452"},
      {"door32.sys", "2\r\n0\r\n", folder + "/Door32.Sys",
       "givro: cannot read the drop file " + folder + "\\Door32.Sys: it has 2 lines, DOOR32.SYS needs at least 10"},
      {"", "", folder + "\\gone\\DOOR32.SYS",
       "givro: the drop file " + folder + "\\gone\\DOOR32.SYS does not exist (No such file or directory)"},
      // A device name is shown as the system names the device.
      {"", "", folder + "\\NUL",
       "givro: \\\\.\\NUL is not a drop file the door reads (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS or "
       "DORINFO1.DEF)"},
  };
  Expect_Failures(cases);
  // A folder under a drop file's name is passed over.
  std::filesystem::create_directory(folder_ / "DOOR32.SYS");
  EXPECT_EQ(doorkit::ReadDropFile(folder).Error,
            "givro: no drop file (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS or DORINFO1.DEF) in " + folder);
}

}  // namespace
