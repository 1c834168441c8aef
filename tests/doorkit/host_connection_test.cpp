/*
 * Checks the two steps that turn a command line into a host to connect to: TakeConnectOption
 * removes --connect from argv and hands back its address, and SplitHostAddress divides such an
 * address into host and port. Both return false on bad input, and SplitHostAddress also gives a
 * reason. The tests are tables of inputs and expected results.
 */
#include "doorkit/host_connection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HostConnectionTest, SplitsHostAndPortAtTheLastColon) {
  struct Case {
    std::string Address, Host, Port, Error;
  };
  // "::1:5000" shows why the last colon counts, and brackets around a host are dropped. An empty
  // host, even inside brackets, fails as a whole address, while a bad port has its own message.
  // The number alone is not enough: 0000005000 is refused although its value is in range.
  const std::vector<Case> cases = {
      {"127.0.0.1:5000", "127.0.0.1", "5000", ""},
      {"[::1]:5000", "::1", "5000", ""},
      {"::1:5000", "::1", "5000", ""},
      {"bbs.example.org:65535", "bbs.example.org", "65535", ""},
      {"localhost:1", "localhost", "1", ""},
      {"127.0.0.1", "", "", "not HOST:PORT"},
      {":5000", "", "", "not HOST:PORT"},
      {"[]:5000", "", "", "not HOST:PORT"},
      {"127.0.0.1:", "", "", "the port is not a number from 1 to 65535"},
      {"127.0.0.1:0", "", "", "the port is not a number from 1 to 65535"},
      {"127.0.0.1:65536", "", "", "the port is not a number from 1 to 65535"},
      {"127.0.0.1:-1", "", "", "the port is not a number from 1 to 65535"},
      {"127.0.0.1:{srvPort}", "", "", "the port is not a number from 1 to 65535"},
      {"127.0.0.1:0000005000", "", "", "the port is not a number from 1 to 65535"},
  };
  for (const Case& c : cases) {
    std::string host, port, error;
    const bool split = doorkit::SplitHostAddress(c.Address, host, port, error);
    EXPECT_EQ(split, c.Error.empty()) << c.Address;
    // Host and port are compared only after success; a refused address is judged by its error
    // alone.
    if (split) {
      EXPECT_EQ(host, c.Host) << c.Address;
      EXPECT_EQ(port, c.Port) << c.Address;
    } else {
      EXPECT_EQ(error, c.Error) << c.Address;
    }
  }
}

TEST(HostConnectionTest, TakesTheOptionOutWhereverItStands) {
  struct Case {
    std::vector<std::string> Words;  // after the program's name
    bool Taken;
    std::string Address;
    std::vector<std::string> Left;
  };
  // A missing option is no failure: it gives true and an empty address. False is for an option
  // without a value or one given twice.
  const std::vector<Case> cases = {
      {{"1", "DOOR32.SYS"}, true, "", {"1", "DOOR32.SYS"}},
      {{"1", "DOOR32.SYS", "--connect", "127.0.0.1:5000"}, true, "127.0.0.1:5000", {"1", "DOOR32.SYS"}},
      {{"--connect", "[::1]:5000", "1", "DOOR32.SYS"}, true, "[::1]:5000", {"1", "DOOR32.SYS"}},
      {{"--notice", "--connect=h:1", "1"}, true, "h:1", {"--notice", "1"}},
      {{"1", "--connect"}, false, "", {}},
      {{"1", "--connect="}, false, "", {}},
      {{"--connect", "a:1", "--connect", "b:2", "1"}, false, "", {}},
      // Not the option: another word that starts alike.
      {{"--connects", "1"}, true, "", {"--connects", "1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> storage = {"givro"};
    storage.insert(storage.end(), c.Words.begin(), c.Words.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of storage, so storage must be complete before this loop;
    // growing it afterwards could leave them dangling.
    for (std::string& word : storage) argv.push_back(word.data());
    // The closing null matches what main receives and is not counted in argc.
    argv.push_back(nullptr);
    int argc = static_cast<int>(storage.size());
    std::string address;
    const std::string shown = ::testing::PrintToString(c.Words);
    ASSERT_EQ(doorkit::TakeConnectOption(argc, argv.data(), address), c.Taken) << shown;
    if (!c.Taken) continue;
    EXPECT_EQ(address, c.Address) << shown;
    const std::vector<std::string> left(argv.begin() + 1, argv.begin() + argc);
    EXPECT_EQ(left, c.Left) << shown;
    // Taking words out shortens argc, and the null has to move down with it to stay right after
    // the last word.
    EXPECT_EQ(argv[argc], nullptr) << shown;
  }
}

}  // namespace
