/*
 * Checks how the drop files a host writes, DOOR32.SYS, DOOR.SYS, DORINFO<n>.DEF and EXITINFO.BBS,
 * become one DropFileData. The builders at the top return a valid file as a string, which the
 * DropFilesTest cases vary or shorten and hand straight to a parser. The DropFileFolderTest cases
 * write such strings to a temporary folder and go through ReadDropFile, which also chooses the
 * file and settles the node number. A parser returns an empty optional for content that is too
 * short.
 */
#include "doorkit/drop_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "tests/doorkit/drop_file_folder.h"
#include "tests/support/temp_folder.h"

namespace {

using doorkit_test::DropFileFolderTest;
using doorkit::CallerTerminal;
using doorkit::DropFileData;

// The end goes after the last line too, so an empty last entry still counts as a line of its own.
std::string Lines(const std::vector<std::string>& lines, const std::string& end = "\r\n") {
  std::string text;
  for (const auto& line : lines) text += line + end;
  return text;
}

// Gives 11 lines in the order ParseDoor32Sys reads them: the name is the sixth, the handle the
// seventh, the minutes the ninth, and the node the last.
std::string Door32(const std::string& comm, const std::string& fd, const std::string& baud,
                   const std::string& emulation = "1", const std::string& node = "3") {
  return Lines({comm, fd, baud, "GIVRO TEST BBS", "17", "John Smith", "Johnny", "50", "42", emulation, node});
}

// A 52-line DOOR.SYS with the fields the kit reads; the rest are host data it skips.
std::string DoorSys(const std::string& port, const std::string& graphics, int lineCount = 52,
                    const std::string& end = "\r\n") {
  // Indexes count from zero, so lines[3], the node, is the file's fourth line. The filler is "0"
  // and not empty, which keeps a skipped field from passing for a missing one.
  std::vector<std::string> lines(52, "0");
  lines[0] = port;
  lines[1] = "19200";
  lines[3] = "4";
  lines[9] = "Mary Jones";
  lines[17] = "1800";
  lines[18] = "30";
  lines[19] = graphics;
  lines[35] = "MJ";
  // Cuts from the end: 31 keeps indexes 0 to 30 and loses the handle at 35, while 19 also loses
  // the graphics field at 19.
  lines.resize(lineCount);
  return Lines(lines, end);
}

// The first name is fixed as ANNA and the minutes, 25, stand in the twelfth line. The format has
// no line for a handle or a node.
std::string DorInfo(const std::string& port, const std::string& speed, const std::string& last,
                    const std::string& graphics) {
  return Lines({"GIVRO TEST BBS", "SYSOP", "", port, speed, "0", "ANNA", last, "ROME", graphics, "100", "25", "-1"});
}

// Writes a length byte followed by the text. The length is passed apart from the text so that a
// test can make the two disagree. The text replaces as many bytes as it has, so the record keeps
// its size and later offsets stay valid as long as the text fits before the end.
void PutString(std::string& bytes, std::size_t at, std::uint8_t length, const std::string& text) {
  bytes[at] = static_cast<char>(length);
  bytes.replace(at + 1, text.size(), text);
}

std::string ExitInfoFull() {
  std::string bytes(2363, '\0');
  // The low byte comes first: 0x80 + 0x25 * 256 = 128 + 9472 = 9600.
  bytes[0] = static_cast<char>(0x80);  // 9600 little-endian
  bytes[1] = static_cast<char>(0x25);
  PutString(bytes, 241, 9, "Bob Brown");
  PutString(bytes, 507, 2, "BB");
  // Bit 0x08 in this byte is what makes the caller's terminal ANSI, and the byte at 1293 holds the
  // minutes left.
  bytes[675] = 0x08;
  bytes[1293] = 15;
  return bytes;
}

TEST(DropFilesTest, Door32SysFieldsWithEitherLineEndAndTrailingBlanks) {
  const std::string crlf = Door32("2", "5", "38400");
  std::string lf = crlf;
  std::erase(lf, '\r');
  // Trailing spaces and a tab must go from numbers and names alike, while the space inside "John
  // Smith" stays.
  const std::string blanks = Lines({"2  ", "5", "38400 ", "X", "1", "John Smith   ", "Johnny\t", "1", "42 ", "1", "3 "});
  for (const std::string& text : {crlf, lf, blanks}) {
    const auto data = doorkit::ParseDoor32Sys(text);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->Caller.Name, "John Smith");
    EXPECT_EQ(data->Caller.Handle, "Johnny");
    EXPECT_EQ(data->Caller.Speed, 38400u);
    EXPECT_EQ(data->Caller.Terminal, CallerTerminal::Ansi);
    EXPECT_EQ(data->Caller.MinutesLeft, 42);
    EXPECT_EQ(data->Caller.Node, 3);
    EXPECT_EQ(data->CommType, 2);
    EXPECT_EQ(data->Descriptor, 5);
    EXPECT_FALSE(data->Local);
  }
}

// The speed decides, not the comm type: both files here have type 0, and only the one with speed 0
// is local.
TEST(DropFilesTest, Door32SysLocalOnlyWhenTheSpeedIsZero) {
  // Some hosts write comm type 0 for a remote caller on standard I/O.
  const auto remote = doorkit::ParseDoor32Sys(Door32("0", "-1", "115200"));
  ASSERT_TRUE(remote);
  EXPECT_FALSE(remote->Local);
  EXPECT_EQ(remote->Descriptor, -1);
  const auto local = doorkit::ParseDoor32Sys(Door32("0", "0", "0"));
  ASSERT_TRUE(local);
  EXPECT_TRUE(local->Local);
  EXPECT_EQ(local->Caller.Speed, 0u);
}

TEST(DropFilesTest, Door32SysEmulationsAndMissingFields) {
  const std::pair<const char*, CallerTerminal> emulations[] = {
      {"0", CallerTerminal::Plain}, {"1", CallerTerminal::Ansi}, {"2", CallerTerminal::Avatar},
      {"3", CallerTerminal::Ansi},  {"4", CallerTerminal::Ansi}, {"", CallerTerminal::Plain},
  };
  // Values 3 and 4 fall back to ANSI, but an empty field gives plain text.
  for (const auto& [value, terminal] : emulations)
    EXPECT_EQ(doorkit::ParseDoor32Sys(Door32("2", "5", "9600", value))->Caller.Terminal, terminal) << value;

  // No node and no minutes given: node left to the environment, no time limit.
  auto data = doorkit::ParseDoor32Sys(Lines({"2", "5", "9600", "X", "1", "Ann", "", "1", "", "1"}));
  // This file has ten lines, so the node line is absent altogether, while the minutes line is
  // present but blank. Absent gives node 0 and blank gives -1 minutes, which keeps "no limit"
  // apart from "no time left".
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Caller.Node, 0);
  EXPECT_EQ(data->Caller.MinutesLeft, -1);
  // Six lines end at the name, before the handle, and that is too little to accept.
  EXPECT_FALSE(doorkit::ParseDoor32Sys(Lines({"2", "5", "9600", "X", "1", "Ann"})));
  EXPECT_FALSE(doorkit::ParseDoor32Sys(""));
}

TEST(DropFilesTest, DoorSys) {
  // Bare line feeds are used here; the other DOOR.SYS strings keep the default CR LF.
  const auto data = doorkit::ParseDoorSys(DoorSys("COM1:", "GR", 52, "\n"));
  ASSERT_TRUE(data);
  EXPECT_FALSE(data->Local);
  EXPECT_EQ(data->Caller.Speed, 19200u);
  EXPECT_EQ(data->Caller.Node, 4);
  EXPECT_EQ(data->Caller.Name, "Mary Jones");
  EXPECT_EQ(data->Caller.Handle, "MJ");
  EXPECT_EQ(data->Caller.MinutesLeft, 30);
  EXPECT_EQ(data->Caller.Terminal, CallerTerminal::Ansi);

  // COM0: marks a local caller, and the speed then reads 0 although the file says 19200.
  EXPECT_TRUE(doorkit::ParseDoorSys(DoorSys("COM0:", "GR"))->Local);
  EXPECT_EQ(doorkit::ParseDoorSys(DoorSys("COM0:", "GR"))->Caller.Speed, 0u);
  // NG contains a G and must still be plain, so looking for that letter anywhere in the field
  // would be wrong.
  const std::pair<const char*, CallerTerminal> graphics[] = {
      {"GR", CallerTerminal::Ansi}, {"G", CallerTerminal::Ansi},   {"RIP", CallerTerminal::Ansi},
      {"NG", CallerTerminal::Plain}, {"7E", CallerTerminal::Plain},
  };
  for (const auto& [value, terminal] : graphics)
    EXPECT_EQ(doorkit::ParseDoorSys(DoorSys("COM1:", value))->Caller.Terminal, terminal) << value;
  // The shorter variant some hosts write has no handle line.
  EXPECT_EQ(doorkit::ParseDoorSys(DoorSys("COM1:", "GR", 31))->Caller.Handle, "Mary Jones");
  // Nineteen lines end just before the graphics field, so the parser refuses the file instead of
  // guessing a terminal.
  EXPECT_FALSE(doorkit::ParseDoorSys(DoorSys("COM1:", "GR", 19)));
}

TEST(DropFilesTest, DorInfo) {
  // Only the leading digits of "38400 BAUD,N,8,1" make the speed; the line settings after them are
  // ignored.
  const auto data = doorkit::ParseDorInfo(DorInfo("COM1", "38400 BAUD,N,8,1", "SMITH", "2"));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Caller.Name, "ANNA SMITH");
  EXPECT_EQ(data->Caller.Handle, "ANNA SMITH");
  EXPECT_EQ(data->Caller.Speed, 38400u);
  EXPECT_EQ(data->Caller.Terminal, CallerTerminal::Ansi);
  EXPECT_EQ(data->Caller.MinutesLeft, 25);
  // Zero means the content names no node. ReadDropFile fills it in later from the environment or
  // the file's name.
  EXPECT_EQ(data->Caller.Node, 0);

  const auto firstOnly = doorkit::ParseDorInfo(DorInfo("COM1", "2400", "", "0"));
  ASSERT_TRUE(firstOnly);
  // With an empty last name there must be no space left after the first.
  EXPECT_EQ(firstOnly->Caller.Name, "ANNA");
  EXPECT_EQ(firstOnly->Caller.Speed, 2400u);
  EXPECT_EQ(firstOnly->Caller.Terminal, CallerTerminal::Plain);
  EXPECT_TRUE(doorkit::ParseDorInfo(DorInfo("COM0", "38400 BAUD,N,8,1", "", "1"))->Local);
}

TEST(DropFilesTest, ExitInfoBothLayouts) {
  const auto full = doorkit::ParseExitInfo(ExitInfoFull());
  ASSERT_TRUE(full);
  EXPECT_EQ(full->Caller.Speed, 9600u);
  EXPECT_EQ(full->Caller.Name, "Bob Brown");
  EXPECT_EQ(full->Caller.Handle, "BB");
  EXPECT_EQ(full->Caller.Terminal, CallerTerminal::Ansi);
  EXPECT_EQ(full->Caller.MinutesLeft, 15);

  std::string avatar = ExitInfoFull();
  // The ANSI bit at 675 is still set, so this also shows that Avatar wins when both are marked.
  avatar[676] = 0x02;
  EXPECT_EQ(doorkit::ParseExitInfo(avatar)->Caller.Terminal, CallerTerminal::Avatar);

  // 452 bytes is the smallest size accepted. The older layout keeps the name at 241 but has its
  // ANSI bit at 360 and its minutes at 435, and it gives the name as the handle.
  std::string older(452, '\0');
  PutString(older, 241, 3, "Sue");
  older[360] = 0x08;
  older[435] = 7;
  const auto old = doorkit::ParseExitInfo(older);
  ASSERT_TRUE(old);
  EXPECT_EQ(old->Caller.Name, "Sue");
  EXPECT_EQ(old->Caller.Handle, "Sue");
  EXPECT_EQ(old->Caller.Terminal, CallerTerminal::Ansi);
  EXPECT_EQ(old->Caller.MinutesLeft, 7);
  EXPECT_TRUE(old->Local);  // speed 0

  // One byte short of the older layout is refused.
  EXPECT_FALSE(doorkit::ParseExitInfo(std::string(451, '\0')));
}

// An entry queued with an empty user name is offered to a caller whose handle is empty; a
// format without a handle field gives the name, so that such entries do not reach everyone.
TEST(DropFilesTest, AnEmptyHandleFieldStaysEmptyAndOnlyAFormatWithoutOneGivesTheName) {
  std::string door32 = Door32("2", "5", "9600");
  // Only the text goes and its line end stays, so the handle line is empty but present and the
  // fields after it do not move up. The name "John Smith" does not contain "Johnny", so the first
  // match is the handle.
  door32.replace(door32.find("Johnny"), 6, "");
  std::string doorSys = DoorSys("COM1:", "GR");
  doorSys.replace(doorSys.find("MJ"), 2, "");
  std::string exitInfo = ExitInfoFull();
  // The bytes "BB" remain in the record behind a length of 0, so the handle is empty only if the
  // length byte is obeyed.
  PutString(exitInfo, 507, 0, "");
  std::string olderExitInfo(452, '\0');
  PutString(olderExitInfo, 241, 3, "Sue");
  struct Case {
    const char* What;
    std::optional<DropFileData> Data;
    std::string Handle;
  };
  const Case cases[] = {
      {"DOOR32.SYS", doorkit::ParseDoor32Sys(door32), ""},
      {"DOOR.SYS", doorkit::ParseDoorSys(doorSys), ""},
      {"EXITINFO.BBS", doorkit::ParseExitInfo(exitInfo), ""},
      {"DOOR.SYS without its handle line", doorkit::ParseDoorSys(DoorSys("COM1:", "GR", 31)), "Mary Jones"},
      {"the older EXITINFO.BBS", doorkit::ParseExitInfo(olderExitInfo), "Sue"},
      {"DORINFO1.DEF", doorkit::ParseDorInfo(DorInfo("COM1", "2400", "SMITH", "1")), "ANNA SMITH"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.What);
    ASSERT_TRUE(test.Data);
    EXPECT_EQ(test.Data->Caller.Handle, test.Handle);
    EXPECT_FALSE(test.Data->Caller.Name.empty());
  }
}

TEST(DropFilesTest, ExitInfoLengthBytesAreClampedToTheirFields) {
  std::string bytes = ExitInfoFull();
  // The length byte claims 255 where the field holds 35, and OVERFLOW lies directly behind the
  // field. A parser that trusted the length would return it as part of the name.
  PutString(bytes, 241, 255, std::string(35, 'N') + "OVERFLOW");
  PutString(bytes, 507, 200, std::string(35, 'H'));
  const auto data = doorkit::ParseExitInfo(bytes);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->Caller.Name, std::string(35, 'N'));
  EXPECT_EQ(data->Caller.Handle, std::string(35, 'H'));
}

// Names reach the door in code page 437 whatever the host wrote: UTF-8 is converted (a
// character the code page lacks becomes "?"), code page 437 bytes stay.
TEST(DropFilesTest, Utf8NamesBecomeCodePage437) {
  struct Case {
    std::string Written, Read;
  };
  // Bytes such as 0x82 followed by a space are not valid UTF-8, which is how text already in code
  // page 437 is told apart and kept. The euro sign takes three bytes but becomes a single "?".
  const std::vector<Case> cases = {
      {"Jos\xC3\xA9 M\xC3\xBCller", "Jos\x82 M\x81ller"},
      {"Jos\x82 M\x81ller", "Jos\x82 M\x81ller"},
      {"Zo\xC3\xAB \xE2\x82\xAC", "Zo\x89 ?"},
      {"Plain Name", "Plain Name"},
      // 35 characters of two bytes each: the cut counts characters, not bytes.
      {[] { std::string s; for (int i = 0; i < 40; ++i) s += "\xC3\xA9"; return s; }(), std::string(35, '\x82')},
  };
  for (const Case& c : cases) {
    const auto door32 = doorkit::ParseDoor32Sys(
        Lines({"2", "0", "38400", "BBS", "1", c.Written, c.Written, "50", "42", "1", "1"}));
    ASSERT_TRUE(door32);
    EXPECT_EQ(door32->Caller.Name, c.Read) << c.Written;
    EXPECT_EQ(door32->Caller.Handle, c.Read) << c.Written;
    std::string exitInfo = ExitInfoFull();
    // The record's field holds 35 bytes, so longer text is cut by bytes before it is stored.
    const std::string field = c.Written.substr(0, 35);
    PutString(exitInfo, 241, static_cast<std::uint8_t>(field.size()), field);
    const auto exit = doorkit::ParseExitInfo(exitInfo);
    ASSERT_TRUE(exit);
    // The 80-byte name is cut to 35 bytes, that is 17 whole characters and half of another, so it
    // cannot equal the expected 35 characters. For that case only successful parsing is checked.
    if (c.Written.size() <= 35) {
      EXPECT_EQ(exit->Caller.Name, c.Read) << c.Written;
    }
  }
}

TEST_F(DropFileFolderTest, NamesMatchInAnyCaseAndDoor32ComesFirst) {
  test_support::Write_File(folder_ / "door.sys", DoorSys("COM1:", "GR"));
  auto result = doorkit::ReadDropFile(folder_.Path());
  ASSERT_TRUE(result.Data) << result.Error;
  EXPECT_EQ(result.Data->Caller.Name, "Mary Jones");

  // Both files are now in the folder, so the changed name shows which one was chosen.
  test_support::Write_File(folder_ / "Door32.Sys", Door32("2", "5", "9600"));
  result = doorkit::ReadDropFile(folder_.Path());
  ASSERT_TRUE(result.Data) << result.Error;
  EXPECT_EQ(result.Data->Caller.Name, "John Smith");
  EXPECT_EQ(result.Data->Caller.Node, 3);

  // A file named directly, in another case than given.
  result = doorkit::ReadDropFile(folder_ / "DOOR.SYS");
  ASSERT_TRUE(result.Data) << result.Error;
  EXPECT_EQ(result.Data->Caller.Name, "Mary Jones");
}

TEST_F(DropFileFolderTest, NodeFromTheFileElseTheEnvironmentElseOne) {
  test_support::Write_File(folder_ / "DORINFO1.DEF", DorInfo("COM1", "9600", "", "1"));
  // The fixture has unset both variables, so nothing but the default or the 1 in the file's name
  // can give this node.
  EXPECT_EQ(doorkit::ReadDropFile(folder_.Path()).Data->Caller.Node, 1);
  setenv("TASK", "7", 1);
  EXPECT_EQ(doorkit::ReadDropFile(folder_.Path()).Data->Caller.Node, 7);
  setenv("SBBSNNUM", "12", 1);
  // TASK is still 7 here, so SBBSNNUM comes before it.
  EXPECT_EQ(doorkit::ReadDropFile(folder_.Path()).Data->Caller.Node, 12);

  // The node's own DORINFO<n>.DEF is preferred, and its n names the node.
  unsetenv("TASK");
  setenv("SBBSNNUM", "11", 1);
  // Nodes above 9 use a letter in the name, and B stands for 11. DORINFO1.DEF is still present, so
  // the caller's name proves that the node's own file was read.
  test_support::Write_File(folder_ / "dorinfob.def", DorInfo("COM1", "9600", "B", "1"));
  auto result = doorkit::ReadDropFile(folder_.Path());
  EXPECT_EQ(result.Data->Caller.Name, "ANNA B");
  EXPECT_EQ(result.Data->Caller.Node, 11);
  // With the environment empty, the 11 can come only from the letter in the file's name.
  unsetenv("SBBSNNUM");
  result = doorkit::ReadDropFile(folder_ / "DORINFOB.DEF");
  EXPECT_EQ(result.Data->Caller.Node, 11);

  // A node in the file wins over the environment.
  setenv("SBBSNNUM", "9", 1);
  // DOOR.SYS is read although both DORINFO files are still there, and its own node 4 beats the 9
  // in SBBSNNUM.
  test_support::Write_File(folder_ / "DOOR.SYS", DoorSys("COM1:", "GR"));
  EXPECT_EQ(doorkit::ReadDropFile(folder_.Path()).Data->Caller.Node, 4);
}

TEST_F(DropFileFolderTest, ANodeNumberInPlaceOfTheDropFileLooksInTheCurrentFolder) {
  test_support::Write_File(folder_ / "DORINFO1.DEF", DorInfo("COM1", "9600", "ONE", "1"));
  test_support::Write_File(folder_ / "DORINFO3.DEF", DorInfo("COM1", "9600", "THREE", "1"));
  const auto here = std::filesystem::current_path();
  // The current folder belongs to the whole process. It is put back before the assertions, because
  // a failing ASSERT leaves the test at once and would skip the restore.
  std::filesystem::current_path(folder_.Path());
  const auto result = doorkit::ReadDropFile("3");
  std::filesystem::current_path(here);
  ASSERT_TRUE(result.Data) << result.Error;
  EXPECT_EQ(result.Data->Caller.Name, "ANNA THREE");
  EXPECT_EQ(result.Data->Caller.Node, 3);
}

}  // namespace
