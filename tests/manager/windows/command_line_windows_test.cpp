// The sub-commands on Windows, where a path names the same file in any letter case and with
// either separator.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/manager/command_line_fixture.h"

namespace manager_test {
namespace {

TEST_F(CommandLineTest, RemoveFindsTheQueuedPathInAnyCaseAndWithEitherSeparator) {
  std::string other = File("A.ZIP");
  for (char& c : other) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Write_Queue(Str(Entry(other, "JOE")) + Str(Entry(File("B.ZIP"), "JOE")));
  const Ran removed = Run({"remove", "--user", "joe", "--file", "a.zip"});
  EXPECT_EQ(removed.Status, 0) << removed.Err;
  EXPECT_EQ(removed.Out, "1\n");
  EXPECT_EQ(Queue(), Str(Entry(File("B.ZIP"), "JOE")));
}

}  // namespace
}  // namespace manager_test
