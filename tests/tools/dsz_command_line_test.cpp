/*
 * Checks how the words of a dsz command line become a request, and how a list of file names
 * becomes the argument list for sz. Most tests are tables of word lists run through
 * Parse_Command_Line. Accepted lines are compared through Describe, which flattens the parsed
 * items into one string, while refused ones are compared by their error text. The tests share no
 * state, so they may run in any order.
 */
#include "tools/dsz/command_line.h"

#include <gtest/gtest.h>

namespace dsz {
namespace {

using Words = std::vector<std::string>;

// Items keep their order and the brackets keep names with blanks apart. A refusal is returned as
// text too, so an accepted form that stops parsing shows the parser's reason in the mismatch.
std::string Describe(const CommandLine& line) {
  if (!line.Ok) return "refused: " + line.Error;
  std::string text;
  for (const SendItem& item : line.Items) text += (item.IsList ? "[list " : "[file ") + item.Name + "]";
  return text;
}

// A port may lack its value or have an empty one, and only the first @ marks a list: "@@x" is the
// list "@x".
TEST(DszCommandLineTest, AcceptedForms) {
  const struct {
    Words Args;
    std::string Expected;
  } cases[] = {
      // What the door writes, with and without its port parameter.
      {{"PORT", "1", "sz", "@/srv/door/FILES.LST"}, "[list /srv/door/FILES.LST]"},
      {{"PORT", "sz", "@/srv/door/FILES.LST"}, "[list /srv/door/FILES.LST]"},
      {{"PORT", "", "sz", "@/srv/my door/FILES.LST"}, "[list /srv/my door/FILES.LST]"},
      // What a sysop may type.
      {{"port", "2", "speed", "38400", "sz", "a.zip"}, "[file a.zip]"},
      {{"Port", "COM1", "SZ", "a.zip", "@more.lst", "b.zip"}, "[file a.zip][list more.lst][file b.zip]"},
      {{"sz", "a.zip"}, "[file a.zip]"},
      // After sz every word is a name, however it looks; an empty word names nothing.
      {{"sz", "-rf", "--help", "port", "two words", "it's;\"x\"", "", "@@x"},
       "[file -rf][file --help][file port][file two words][file it's;\"x\"][list @x]"},
  };
  for (const auto& c : cases) {
    // The cases share one expectation, so the trace is what tells which words failed.
    SCOPED_TRACE(testing::PrintToString(c.Args));
    EXPECT_EQ(Describe(Parse_Command_Line(c.Args)), c.Expected);
  }
}

TEST(DszCommandLineTest, RefusedForms) {
  const struct {
    Words Args;
    std::string Error;
  } cases[] = {
      {{}, "no \"sz\" command was given"},
      {{"PORT", "1"}, "no \"sz\" command was given"},
      {{"@FILES.LST"}, "\"@FILES.LST\" is not understood"},
      {{"PORT", "1", "rz"}, "\"rz\" is not offered; this dsz only sends with sz"},
      {{"speed", "sz", "a"}, "\"speed\" needs a number"},
      {{"handshake", "both", "sz", "a"}, "\"handshake\" is not understood"},
      {{"-x"}, "unknown option \"-x\""},
      {{"port", "1", "--help", "sz", "a"}, "unknown option \"--help\""},
      {{"PORT", "1", "sz"}, "\"sz\" needs files to send or @LIST"},
      {{"sz", "@"}, "\"@\" needs the name of a file list"},
      {{"handle", "sz", "a"}, "\"handle\" needs a number"},
      {{"handle", "0x1c", "sz", "a"}, "\"handle 0x1c\" is not a handle number"},
      {{"handle", "-4", "sz", "a"}, "\"handle -4\" is not a handle number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const CommandLine line = Parse_Command_Line(c.Args);
    EXPECT_FALSE(line.Ok);
    // The whole message is compared, so rewording an error in the parser means changing it here
    // too.
    EXPECT_EQ(line.Error, c.Error);
  }
}

// Position matters: "--help" as the first word wins and drops the "sz a" behind it, while after
// "port 1" it is refused as unknown.
TEST(DszCommandLineTest, AFirstOptionAsksForItAlone) {
  const struct {
    Words Args;
    Request Asked;
  } cases[] = {
      {{"-h"}, Request::Help}, {{"--help", "sz", "a"}, Request::Help}, {{"--version"}, Request::Version}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const CommandLine line = Parse_Command_Line(c.Args);
    EXPECT_TRUE(line.Ok);
    EXPECT_EQ(line.Asked, c.Asked);
    EXPECT_TRUE(line.Items.empty());
  }
  EXPECT_EQ(Parse_Command_Line({"sz", "a"}).Asked, Request::Send);
}

TEST(DszCommandLineTest, AHandleNamesTheLine) {
  EXPECT_EQ(Parse_Command_Line({"PORT", "1", "HANDLE", "764", "sz", "@L"}).Handle, std::optional<std::uint64_t>(764));
  EXPECT_EQ(Parse_Command_Line({"port", "1", "sz", "@L"}).Handle, std::nullopt);
  // After sz it is a file's name like any other word.
  const CommandLine line = Parse_Command_Line({"sz", "handle", "5"});
  EXPECT_EQ(line.Handle, std::nullopt);
  EXPECT_EQ(Describe(line), "[file handle][file 5]");
}

TEST(DszCommandLineTest, SpeedIsKeptWhenItIsANumber) {
  EXPECT_EQ(Parse_Command_Line({"port", "1", "speed", "38400", "sz", "a"}).Speed, 38400u);
  // A word that is no number leaves 0, the same value as when no speed was given.
  EXPECT_EQ(Parse_Command_Line({"speed", "fast", "sz", "a"}).Speed, 0u);
  EXPECT_EQ(Parse_Command_Line({"sz", "a"}).Speed, 0u);
}

TEST(DszCommandLineTest, SzGetsEachFileAsOneArgumentAfterTheOptions) {
  // The "--" ends sz's options, so "-y" behind it is a file name.
  EXPECT_EQ(Sz_Arguments({"-y", "two words", "/srv/x;rm -rf"}),
            (Words{"-b", "-q", "--", "-y", "two words", "/srv/x;rm -rf"}));
  // A file named "-" is that file, not sz's standard input (the caller's line).
  EXPECT_EQ(Sz_Arguments({"-", "a-"}, {.Escape = true, .Verbose = true}),
            (Words{"-b", "-vv", "-e", "--", "./-", "a-"}));
}

}  // namespace
}  // namespace dsz
