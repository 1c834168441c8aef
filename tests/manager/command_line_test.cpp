// givromgr's sub-commands on real files in a fresh door folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "manager/command_line.h"
#include "tests/manager/command_line_fixture.h"
#include "platform/file_faults.h"
#include "queue/records.h"
#include "tests/support/foreign_lock.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

namespace manager_test {
namespace {


// The name goes in as UTF-8 and is stored in code page 437 with a-z made capital, so josé becomes
// JOS followed by 0x82, the small é, and the list turns it back into JOSé. The second add also
// tries --user=NAME and the -- that makes -dash a file rather than an option.
TEST_F(CommandLineTest, AddQueuesAbsolutePathsForTheUpperCasedNameAndListShowsThem) {
  ASSERT_EQ(Run({"add", "--user", "joe bloggs", "A.ZIP", "sub/../B.ZIP"}).Status, 0);
  ASSERT_EQ(Run({"add", "--user=josé", "--delete-after-sent", "--no-untag", "--", "-dash"}).Status, 0);
  // sub/../B.ZIP is stored without the detour, and entries follow the order of the operands.
  EXPECT_EQ(Queue(), Str(Entry(File("A.ZIP"), "JOE BLOGGS")) + Str(Entry(File("B.ZIP"), "JOE BLOGGS")) +
                         Str(Entry(File("-dash"), "JOS\x82", true, false)));

  const Ran list = Run({"list"});
  EXPECT_EQ(list.Status, 0);
  // The list writes '\' as "\\" (Windows paths too), so that its escapes read back.
  const auto listed = [&](const std::string& name) {
    std::string path;
    for (const char c : File(name)) path += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return path;
  };
  // Tab-separated: position from 1, user, delete after sent, can untag, path. The two flags are 0
  // or 1, so -dash, added with both switches, reads 1 and then 0.
  EXPECT_EQ(list.Out, "1\tJOE BLOGGS\t0\t1\t" + listed("A.ZIP") + "\n2\tJOE BLOGGS\t0\t1\t" + listed("B.ZIP") +
                          "\n3\tJOSé\t1\t0\t" + listed("-dash") + "\n");
  EXPECT_EQ(list.Err, "");
}

TEST_F(CommandLineTest, ListEscapesWhatWouldBreakALineAndAnEmptyQueueListsNothing) {
  Write_Queue("");
  EXPECT_EQ(Run({"list"}).Out, "");
  EXPECT_EQ(Run({"list", "--json"}).Out, "[]\n");
  // A tab in the path would look like a column break, so it is escaped, and the backslash is
  // doubled to keep the escapes unambiguous. Byte 0x01 in the name is not escaped: it is shown as
  // code page 437's ☺.
  Write_Queue(Str(Entry("/f/a\tb\\c", "\x01U")));
  EXPECT_EQ(Run({"list"}).Out, "1\t☺U\t0\t1\t/f/a\\x09b\\\\c\n");
  EXPECT_EQ(Run({"list", "--json"}).Out,
            "[\n  {\"index\": 1, \"file\": \"/f/a\\u0009b\\\\c\", \"user\": \"☺U\", \"delete_after_sent\": false, "
            "\"can_untag\": true}\n]\n");
}

// A script opens the path it read: UTF-8 as text, any other bytes also given whole in hex.
TEST_F(CommandLineTest, JsonGivesEveryPathExactly) {
  // Each expected text runs on to the user key, so it also proves whether file_bytes stands in
  // between. A lone 0xE9 is not UTF-8: the shown name falls back to code page 437, where it is Θ,
  // and the hex gives the real bytes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/f/caf\xc3\xa9.zip", "\"file\": \"/f/café.zip\", \"user\""},
      {"/f/caf\xe9.zip", "\"file\": \"/f/cafΘ.zip\", \"file_bytes\": \"2f662f636166e92e7a6970\", \"user\""},
      // A UTF-8 character beside a stray byte keeps its letter in the shown name.
      {"/\xc3\xa9\x81", "\"file\": \"/éü\", \"file_bytes\": \"2fc3a981\", \"user\""},
  };
  for (const auto& [path, expected] : cases) {
    Write_Queue(Str(Entry(path, "U")));
    const std::string out = Run({"list", "--json"}).Out;
    EXPECT_NE(out.find(expected), std::string::npos) << out;
  }
}

TEST_F(CommandLineTest, UsageErrorsExitWith2AndTouchNothing) {
  Write_Queue(Str(Entry("/f/A.ZIP", "JOE")));
  // Run puts --dir in front, so the case with no arguments is a call with --dir alone, and its
  // message tells how to start the full-screen Manager instead.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "a command is needed: list, add, remove or waiting; the full-screen Manager takes no --dir: start it in "
           "the door folder (cd DIR && givromgr)"},
      {{"frob"}, "unknown command 'frob'"},
      {{"list", "--frob"}, "unknown option '--frob'"},
      {{"list", "extra"}, "list takes no operand"},
      {{"add", "--json", "--user", "X", "A.ZIP"}, "option --json does not go with add"},
      {{"list", "--json=yes"}, "option --json takes no value"},
      {{"add", "A.ZIP"}, "add needs --user NAME"},
      {{"add", "--user", "X"}, "add needs at least one FILE"},
      {{"add", "--user", "X", "--user", "Y", "A.ZIP"}, "option --user is given twice"},
      {{"remove", "--user"}, "option --user needs a value"},
      {{"remove", "--file", "A.ZIP"}, "remove needs --user NAME"},
      {{"waiting"}, "waiting needs one NAME"},
      {{"waiting", "A", "B"}, "waiting needs one NAME"},
  };
  for (const auto& [args, reason] : cases) {
    const Ran ran = Run(args);
    SCOPED_TRACE(ran.Err);
    EXPECT_EQ(ran.Status, 2);
    EXPECT_EQ(ran.Err.rfind("givromgr: " + reason, 0), 0u);
    EXPECT_NE(ran.Err.find("givromgr [--dir DIR] waiting NAME"), std::string::npos);
    EXPECT_EQ(ran.Out, "");
  }
  EXPECT_EQ(Run_Bare({"--dir", "", "list"}).Status, 2);
  EXPECT_EQ(Queue(), Str(Entry("/f/A.ZIP", "JOE")));
}

TEST_F(CommandLineTest, EachCommandExplainsItselfWithHelp) {
  // These run from a folder that has no GIVRO.CFG, so help has to be answered without a door
  // folder. It also wins over faults in the rest of the line, such as waiting with two names or a
  // --dir that does not exist.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"list", "--help"}, "Usage: givromgr [--dir DIR] list [--json]\n"},
      {{"add", "--help"}, "Usage: givromgr [--dir DIR] add --user NAME [--delete-after-sent] [--no-untag] FILE...\n"},
      {{"-h", "remove"}, "Usage: givromgr [--dir DIR] remove --user NAME [--file PATH]\n"},
      {{"waiting", "--help", "A", "B"}, "Usage: givromgr [--dir DIR] waiting NAME [--handle HANDLE]\n"},
      {{"--dir", "/nowhere", "--help"}, "Usage: givromgr [--help | --version]\n"},
  };
  for (const auto& [args, start] : cases) {
    const Ran ran = Run_Bare(args);
    SCOPED_TRACE(ran.Out + ran.Err);
    EXPECT_EQ(ran.Status, 0);
    EXPECT_EQ(ran.Out.rfind(start, 0), 0u);
    EXPECT_EQ(ran.Err, "");
  }
  EXPECT_NE(Run_Bare({"waiting", "--help"}).Out.find("--handle HANDLE      the caller's handle"), std::string::npos);
  // Behind -- the word is an operand, so the add is tried and fails with 1 instead of help ending
  // with 0.
  EXPECT_EQ(Run_Bare({"add", "--user", "X", "--", "--help"}).Status, 1);  // a file named --help
}

// A mistyped --dir, or a script started in the wrong folder, must not start a queue there.
TEST_F(CommandLineTest, AFolderWithoutGivroCfgIsRefused) {
  std::filesystem::remove(door_ / "GIVRO.CFG");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", "--user", "X", "A.ZIP"}, {"remove", "--user", "X"}, {"list"}, {"waiting", "X"}}) {
    const Ran ran = Run(args);
    EXPECT_EQ(ran.Status, 1) << args[0];
    EXPECT_EQ(ran.Err, "givromgr: " + door_.Path() +
                           " is not a door folder: it holds no GIVRO.CFG; give the door folder with --dir, or start "
                           "givromgr there once to make one\n");
    const Ran here = Run_Bare(args);
    // Path() ends in a separator, which the message for the current folder leaves out.
    EXPECT_EQ(here.Err.rfind("givromgr: " + files_.Path().substr(0, files_.Path().size() - 1) + " is not a door folder", 0), 0u)
        << here.Err;
  }
  EXPECT_FALSE(std::filesystem::exists(door_ / "GIVRO.DAT"));
  EXPECT_FALSE(std::filesystem::exists(files_ / "GIVRO.DAT"));
  // Found in any letter case, as the door finds it.
  test_support::Write_File(door_ / "givro.cfg", "");
  EXPECT_EQ(Run({"add", "--user", "X", "A.ZIP"}).Status, 0);
}

TEST_F(CommandLineTest, RefusedValuesExitWith1WithOneLineAndQueueNothing) {
  const std::string before = Str(Entry("/f/A.ZIP", "JOE"));
  Write_Queue(before);
  // 128 bytes of path fit, 129 do not; so for 35 and 36 characters of name.
  const std::string name128 = std::string(128 - files_.Path().size(), 'n');
  test_support::Write_File(files_ / name128, "x");
  test_support::Write_File(files_ / (name128 + "x"), "x");
  test_support::Write_File(files_ / "bad\nname", "x");
  // Windows has no names with control characters.
  const bool controlNames = std::filesystem::exists(files_ / "bad\nname");
  // Where A.ZIP stands in front of the bad file, the good one must not stay queued either: an add
  // goes in whole or not at all.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"add", "--user", "X", "A.ZIP", "MISSING.ZIP"}, "MISSING.ZIP: No such file or directory; nothing queued"},
      {{"add", "--user", "X", "sub"}, "sub: not a regular file; nothing queued"},
      {{"add", "--user", "X", "A.ZIP", name128 + "x"}, "the path is 129 bytes long; the queue holds 128 at most"},
      {{"add", "--user", "X", "bad\nname"},
       controlNames ? "the path holds a control character" : "name: No such file or directory; nothing queued"},
      {{"add", "--user", "X", "gone\nname"}, "gone\\x0aname: No such file or directory; nothing queued"},
      {{"add", "--user", std::string(36, 'u'), "A.ZIP"}, "the user name is 36 characters long; the queue holds 35"},
      {{"add", "--user", "5 €", "A.ZIP"}, "the user name holds '€', which code page 437 has no letter for"},
      {{"add", "--user", "a\tb", "A.ZIP"}, "the user name holds a control character"},
      {{"waiting", std::string(36, 'u')}, "the user name is 36 characters long"},
      {{"waiting", "X", "--handle", "a\tb"}, "the handle holds a control character"},
  };
  for (const auto& [args, reason] : cases) {
    const Ran ran = Run(args);
    SCOPED_TRACE(ran.Err);
    EXPECT_EQ(ran.Status, 1);
    EXPECT_NE(ran.Err.find(reason), std::string::npos);
    // The first line break is also the last character. For the names with a line break in them
    // this holds only if the message does not print that break raw.
    EXPECT_EQ(ran.Err.find('\n'), ran.Err.size() - 1);
  }
  EXPECT_EQ(Queue(), before);
  EXPECT_EQ(Run({"add", "--user", std::string(35, 'u'), name128}).Status, 0);
  EXPECT_EQ(Queue(), before + Str(Entry(File(name128), std::string(35, 'U'))));

  EXPECT_EQ(Run_Bare({"--dir", files_ / "none", "list"}).Err, "givromgr: " + (files_ / "none") + ": No such file or directory\n");
  EXPECT_EQ(Run_Bare({"--dir", File("A.ZIP"), "list"}).Err, "givromgr: " + File("A.ZIP") + ": not a folder\n");
}

TEST_F(CommandLineTest, WithoutAQueueFileReadersFailAndAddCreatesIt) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{"list"}, {"waiting", "X"}, {"remove", "--user", "X"}}) {
    const Ran ran = Run(args);
    EXPECT_EQ(ran.Status, 1) << args[0];
    EXPECT_EQ(ran.Err, "givromgr: there is no queue file GIVRO.DAT in " + door_.Path() + "\n");
  }
  // Started in the door folder, the message names it all the same.
  ASSERT_EQ(chdir(door_.Path().c_str()), 0);
  EXPECT_EQ(Run_Bare({"list"}).Err, "givromgr: there is no queue file GIVRO.DAT in " + door_.Path() + "\n");
  ASSERT_EQ(chdir(files_.Path().c_str()), 0);
  // A failed list, waiting or remove must not leave an empty queue file behind; the add that
  // follows is what makes one.
  EXPECT_FALSE(std::filesystem::exists(door_ / "GIVRO.DAT"));
  EXPECT_EQ(Run({"add", "--user", "X", "A.ZIP"}).Status, 0);
  EXPECT_EQ(Queue(), Str(Entry(File("A.ZIP"), "X")));
}

// A full disk in the middle of a batch: the file goes back to what it held.
TEST_F(CommandLineTest, AFailingWriteTakesTheWholeBatchBack) {
  const std::string before = Str(Entry("/f/A.ZIP", "JOE"));
  Write_Queue(before);
  platform::Fail_File_Step(platform::FileStep::Write, 2, 0, "GIVRO.DAT");
  const Ran ran = Run({"add", "--user", "X", "A.ZIP", "B.ZIP", "C.ZIP"});
  EXPECT_EQ(ran.Status, 1);
  EXPECT_NE(ran.Err.find("cannot write"), std::string::npos) << ran.Err;
  // Equal to before means that no whole entry and no part of one is left from the three files.
  EXPECT_EQ(Queue(), before);
}

TEST_F(CommandLineTest, WaitingAndRemoveGoByTheDoorsMatchRule) {
  // For josé the first two entries count, small é and capital É. The third is plain JOSE, another
  // name; the fourth and fifth have the right name but an empty path and a line break in the path;
  // the sixth differs by its trailing blank.
  Write_Queue(Str(Entry(File("A.ZIP"), "JOS\x82")) + Str(Entry(File("B.ZIP"), "JOS\x90")) +
              Str(Entry(File("A.ZIP"), "JOSE")) + Str(Entry("", "JOS\x82")) + Str(Entry("/f/x\ny", "JOS\x82")) +
              Str(Entry(File("A.ZIP"), "JOS\x82 ")));
  // Small é and capital É are one letter to the door; an empty path or a control character
  // is never offered, and a trailing blank is another name.
  EXPECT_EQ(Run({"waiting", "josé"}).Out, "2\n");
  EXPECT_EQ(Run({"waiting", "Nobody"}).Out, "0\n");
  // The door offers a caller what is queued under the name or the handle.
  EXPECT_EQ(Run({"waiting", "Nobody", "--handle", "jose"}).Out, "1\n");
  // Two under the name plus the plain JOSE under the handle.
  EXPECT_EQ(Run({"waiting", "--handle=JOSE", "josé"}).Out, "3\n");
  const Ran removed = Run({"remove", "--user", "JOSÉ", "--file", "sub/../A.ZIP"});
  EXPECT_EQ(removed.Status, 0);
  EXPECT_EQ(removed.Out, "1\n");
  // The B.ZIP entry and the two that are never offered. Remove also takes out what waiting leaves
  // uncounted, so this is 3 although waiting would now say 1.
  EXPECT_EQ(Run({"remove", "--user", "josé"}).Out, "3\n");
  EXPECT_EQ(Queue(), Str(Entry(File("A.ZIP"), "JOSE")) + Str(Entry(File("A.ZIP"), "JOS\x82 ")));
  // Nothing to remove: the queue file is left as it is, not rewritten.
  struct stat before {}, after {};
  ASSERT_EQ(stat((door_ / "GIVRO.DAT").c_str(), &before), 0);
  EXPECT_EQ(Run({"remove", "--user", "josé"}).Out, "0\n");
  ASSERT_EQ(stat((door_ / "GIVRO.DAT").c_str(), &after), 0);
  // A rewrite that renames a new file into place would change the inode number; the same number
  // means the file was not replaced.
  EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(CommandLineTest, AQueueOf1000Entries) {
  std::string bytes;
  // Odd positions go to ODD and even ones to EVEN, 500 each and interleaved, so removing ODD
  // leaves a gap in front of every entry that stays.
  for (int i = 1; i <= 1000; ++i) bytes += Str(Entry("/f/F" + std::to_string(i), i % 2 ? "ODD" : "EVEN"));
  Write_Queue(bytes);
  const Ran list = Run({"list"});
  EXPECT_EQ(std::count(list.Out.begin(), list.Out.end(), '\n'), 1000);
  EXPECT_NE(list.Out.find("\n1000\tEVEN\t0\t1\t/f/F1000\n"), std::string::npos);
  EXPECT_EQ(Run({"waiting", "odd"}).Out, "500\n");
  EXPECT_EQ(Run({"remove", "--user", "ODD"}).Out, "500\n");
  std::string even;
  for (int i = 2; i <= 1000; i += 2) even += Str(Entry("/f/F" + std::to_string(i), "EVEN"));
  EXPECT_EQ(Queue(), even);
  EXPECT_EQ(Run({"add", "--user", "ODD", "A.ZIP"}).Status, 0);
  EXPECT_EQ(Queue(), even + Str(Entry(File("A.ZIP"), "ODD")));
}

// A long listing goes out a block at a time, and stops at the first block that cannot.
TEST_F(CommandLineTest, AListIsStreamedInBlocks) {
  std::string bytes;
  // In the plain form these lines come to 135,786 bytes, nearly twice the 70,000 that a block must
  // stay under, so the listing cannot go out in one piece.
  for (int i = 1; i <= 3000; ++i) bytes += Str(Entry("/srv/files/area/FILE" + std::to_string(i) + ".ZIP", "SOMEONE"));
  Write_Queue(bytes);
  for (const bool json : {false, true}) {
    std::vector<std::string> args{"--dir", door_.Path(), "list"};
    if (json) args.emplace_back("--json");
    // Without Send_Out the whole listing comes back in Out, which gives the text to compare with.
    const std::string whole = Run_Bare(args).Out;
    std::vector<std::string> blocks;
    manager::CommandStreams streams;
    streams.Send_Out = [&](std::string_view text) {
      blocks.emplace_back(text);
      return 0;
    };
    const Ran streamed = Run_Bare(args, streams);
    EXPECT_EQ(streamed.Status, 0);
    ASSERT_GT(blocks.size(), 1u);
    std::string joined;
    for (const std::string& block : blocks) {
      EXPECT_LT(block.size(), 70'000u);
      joined += block;
    }
    // What is left after the last block sent stays in Out, so the listing is the blocks and then
    // Out.
    EXPECT_EQ(joined + streamed.Out, whole);

    int calls = 0;
    // Fails the first block with an error number and would accept a second. The count of 1 proves
    // that no second was offered, and the value returned here is the errno that the message spells
    // out.
    streams.Send_Out = [&](std::string_view) { return ++calls == 1 ? ENOSPC : 0; };
    const Ran failed = Run_Bare(args, streams);
    EXPECT_EQ(failed.Status, 1);
    EXPECT_EQ(failed.Err, "givromgr: cannot write the list: " + std::string(std::strerror(ENOSPC)) + "\n");
    EXPECT_EQ(calls, 1);
  }
}

TEST_F(CommandLineTest, ALockHeldElsewhereIsWaitedForThenGivenUpWithNothingChanged) {
  const std::string before = Str(Entry(File("A.ZIP"), "JOE"));
  Write_Queue(before);
  {
    test_support::ForeignLock held(door_ / "GIVRO.LCK");
    // The list has to wait too: this lock, unlike the read lock further down, shuts out readers as
    // well as writers.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add", "--user", "JOE", "B.ZIP"}, {"remove", "--user", "JOE"}, {"list"}}) {
      const auto start = std::chrono::steady_clock::now();
      const Ran ran = Run(args);
      // The fixture sets the wait to 0.3 seconds; 250 ms leaves some room for timing while still
      // catching a command that gives up at once.
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
      EXPECT_EQ(ran.Status, 1) << args[0];
      EXPECT_NE(ran.Err.find("is in use by another program"), std::string::npos) << ran.Err;
      EXPECT_EQ(ran.Out, "");
    }
  }
  EXPECT_EQ(Queue(), before);
  {
    // Readers share the lock with a door that reads.
    test_support::ForeignLock reading(door_ / "GIVRO.LCK", F_RDLCK);
    EXPECT_EQ(Run({"waiting", "joe"}).Out, "1\n");
  }
  // Let go within the wait: the change goes through.
  setenv("GIVRO_LOCK_WAIT", "5", 1);
  // Held through a pointer so that the other thread can let go while add is waiting in this one.
  // 300 ms is far inside the 5 seconds, and TearDown unsets the longer wait.
  auto held = std::make_unique<test_support::ForeignLock>(door_ / "GIVRO.LCK");
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.reset();
  });
  const Ran ran = Run({"add", "--user", "JOE", "B.ZIP"});
  release.join();
  EXPECT_EQ(ran.Status, 0) << ran.Err;
  EXPECT_EQ(Queue(), before + Str(Entry(File("B.ZIP"), "JOE")));
}

}  // namespace
}  // namespace manager_test
