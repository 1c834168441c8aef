/*
 * Runs TerminalDevice against a pseudo-terminal and judges it from both sides: the bytes it sends,
 * read at the master, and the line modes it leaves on the slave. The fixture points options_ at
 * the pseudo-terminal and fixes TERM, so the expected escape strings do not depend on where the
 * tests run. Later tests cover refused openings, a second device, and children that end in
 * different ways while holding the terminal.
 */
#include "platform/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/fatal_stop.h"

namespace platform {
namespace {

// A pseudo-terminal of 80 x 25 standing in for the user's terminal; the test reads what
// the device sends from the master side and types into it.
class Pty {
 public:
  // A failure at any step leaves Slave_ at -1, which Ready reports. The slave can be opened only
  // after grantpt and unlockpt, and O_NOCTTY keeps either end from becoming the test's controlling
  // terminal.
  Pty() {
    Master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (Master_ < 0 || grantpt(Master_) != 0 || unlockpt(Master_) != 0) return;
    SlavePath_ = ptsname(Master_);
    // Held open for the object's whole life, so Cooked can still ask for the modes after the
    // device has closed its own descriptor.
    Slave_ = open(SlavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ioctl(Master_, TIOCSWINSZ, &size);
  }
  ~Pty() {
    if (Slave_ >= 0) close(Slave_);
    if (Master_ >= 0) close(Master_);
  }

  bool Ready() const { return Slave_ >= 0; }
  const std::string& Slave_Path() const { return SlavePath_; }

  // What the device sent, until nothing more came for quietMs.
  std::string Read(int quietMs = 100) {
    std::string out;
    char buffer[4096];
    pollfd fd{Master_, POLLIN, 0};
    // The wait starts anew after each chunk, so quietMs bounds the silence and not the whole time
    // spent reading.
    while (poll(&fd, 1, quietMs) > 0 && (fd.revents & POLLIN)) {
      ssize_t count = read(Master_, buffer, sizeof buffer);
      if (count <= 0) break;
      out.append(buffer, static_cast<std::size_t>(count));
    }
    return out;
  }
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(Master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  bool Cooked() const {
    termios modes{};
    tcgetattr(Slave_, &modes);
    // All three must be on: line editing, echo, and carriage return read as newline. If tcgetattr
    // fails the modes stay zero and the answer is false.
    return (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) && (modes.c_iflag & ICRNL);
  }

 private:
  int Master_ = -1;
  int Slave_ = -1;
  std::string SlavePath_;
};

// The xterm entry's strings for the alternate screen.
constexpr std::string_view EnterAlternate = "\x1b[?1049h";
constexpr std::string_view LeaveAlternate = "\x1b[?1049l";

class TerminalDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TERM", "xterm-256color", 1);
    ASSERT_TRUE(pty_.Ready());
    options_.Path = pty_.Slave_Path();
  }
  Pty pty_;
  TerminalOptions options_;
};

TEST_F(TerminalDeviceTest, TakesOverTheTerminalShowsThePageReadsKeysAndGivesItBack) {
  std::string error;
  auto device = TerminalDevice::Open(options_, error);
  ASSERT_NE(device, nullptr) << error;
  EXPECT_FALSE(pty_.Cooked());
  EXPECT_TRUE(device->Has_Colors());
  const std::string setUp = pty_.Read();
  EXPECT_NE(setUp.find(EnterAlternate), std::string::npos);
  // xterm is asked to send Alt-letters with an ESC prefix, its own setting saved first.
  EXPECT_NE(setUp.find("\x1b[?1036s\x1b[?1036h"), std::string::npos);

  TextPage page;
  page.Fill({' ', 0x07});
  // Attribute 1Eh is background 1, blue, and foreground 14, yellow. The terminal counts blue as 4,
  // hence 44 for the background, and bright yellow is 93. Character 201 of code page 437 is the
  // double corner, U+2554.
  page.At(1, 1) = {201, 0x1E};
  device->Show(page);
  std::string shown = pty_.Read();
  // Yellow on blue in the terminal's own colour numbers, then the double corner.
  EXPECT_NE(shown.find("\x1b[93m\x1b[44m\u2554"), std::string::npos);

  // The Up key's sequence and then a two-byte UTF-8 u-umlaut, in one write. They must come out as
  // two keys: character 0 with scan code 48h, then 129, the letter's place in code page 437.
  pty_.Type("\x1b[A\xc3\xbc");
  ASSERT_TRUE(device->Poll_Input(1000));
  BiosKey up = device->Take_Key();
  EXPECT_EQ(up.Char, 0);
  EXPECT_EQ(up.Scan, 0x48);
  ASSERT_TRUE(device->Poll_Input(0));
  EXPECT_EQ(device->Take_Key().Char, 129);
  EXPECT_FALSE(device->Poll_Input(0));

  // A lone ESC could also begin a key sequence; with nothing following it must still be delivered
  // as a key within the wait.
  pty_.Type("\x1b");
  ASSERT_TRUE(device->Poll_Input(1000));
  EXPECT_EQ(device->Take_Key().Char, 27);

  device->Close();
  EXPECT_TRUE(pty_.Cooked());
  const std::string given = pty_.Read();
  EXPECT_NE(given.find(LeaveAlternate), std::string::npos);
  EXPECT_NE(given.find("\x1b[?1036r"), std::string::npos);
}

TEST_F(TerminalDeviceTest, NoUsableTerminalIsAClearError) {
  // A null Path keeps the pseudo-terminal from the fixture, and a null Term removes TERM from the
  // environment.
  struct Case {
    const char* Path;
    const char* Term;
    const char* Says;
  } cases[] = {
      {"/nonexistent/tty", "xterm-256color", "no terminal"},
      {nullptr, nullptr, "TERM is not set"},
      {nullptr, "no-such-terminal-type", "not known"},
      {nullptr, "dumb", "cannot place the cursor"},
  };
  for (const auto& c : cases) {
    TerminalOptions options = options_;
    if (c.Path != nullptr) options.Path = c.Path;
    if (c.Term != nullptr) setenv("TERM", c.Term, 1);
    else unsetenv("TERM");
    std::string error;
    EXPECT_EQ(TerminalDevice::Open(options, error), nullptr) << c.Says;
    EXPECT_NE(error.find(c.Says), std::string::npos) << error;
    // A refused opening must leave the line modes as they were.
    EXPECT_TRUE(pty_.Cooked());
  }
}

TEST_F(TerminalDeviceTest, SecondDeviceIsRefusedWhileOneIsOpen) {
  std::string error;
  auto first = TerminalDevice::Open(options_, error);
  ASSERT_NE(first, nullptr) << error;
  EXPECT_EQ(TerminalDevice::Open(options_, error), nullptr);
  EXPECT_NE(error.find("already in use"), std::string::npos);
  // Ending the first device must free the place as well as restore the modes, or the next opening
  // would be refused too.
  first.reset();
  EXPECT_TRUE(pty_.Cooked());
  EXPECT_NE(TerminalDevice::Open(options_, error), nullptr) << error;
}

// Each way a program can end, in a child that has the terminal taken over.
TEST_F(TerminalDeviceTest, EveryWayOutRestoresTheTerminal) {
  // End runs in the child while the device is open. A first SIGTERM or SIGHUP is expected to end
  // the program by an ordinary exit from the next device call, 128 + 15 = 143 for SIGTERM; a
  // second SIGINT with no device call between kills it outright.
  struct Case {
    const char* Name;
    std::function<void(TerminalDevice&)> End;
    int ExitCode;  // -1: killed by Signal, -2: any ending
    int Signal;
  } cases[] = {
      {"termination signal", [](TerminalDevice& d) { raise(SIGTERM); d.Poll_Input(1000); }, 128 + SIGTERM, 0},
      {"hangup", [](TerminalDevice& d) { raise(SIGHUP); d.Delay(1000); }, 128 + SIGHUP, 0},
      {"termination ignored by a busy program", [](TerminalDevice&) { raise(SIGINT); raise(SIGINT); }, -1, SIGINT},
      {"exit code 10", [](TerminalDevice&) { std::exit(10); }, 10, 0},
      {"fatal I/O stop", [](TerminalDevice&) { Fatal_IO_Stop(101); }, 101, 0},
      {"abort", [](TerminalDevice&) { std::abort(); }, -1, SIGABRT},
      {"segmentation fault", [](TerminalDevice&) { raise(SIGSEGV); }, -2, 0},
  };
  for (const auto& c : cases) {
    // Throws away what an earlier child left, so sent holds the output of this one alone.
    pty_.Read(10);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::string error;
      auto device = TerminalDevice::Open(options_, error);
      // 99 and 98 match no expected code, so a failed opening or an End that returns shows up in
      // the status; _exit also skips exit handlers, which could otherwise restore the terminal and
      // hide it.
      if (device == nullptr) _exit(99);
      TextPage page;
      device->Show(page);
      c.End(*device);
      _exit(98);
    }
    std::string sent;
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0) sent += pty_.Read(10);
    ASSERT_EQ(ended, child);
    sent += pty_.Read(10);
    if (c.ExitCode >= 0) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.ExitCode) << c.Name << ": status " << status;
    } else if (c.ExitCode == -1) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.Signal) << c.Name << ": status " << status;
    }
    EXPECT_TRUE(pty_.Cooked()) << c.Name;
    auto left = sent.rfind(LeaveAlternate);
    // Needed beside the next check: npos is the largest value and would pass as later than any
    // position. If the alternate screen was never entered, the next check fails instead.
    EXPECT_NE(left, std::string::npos) << c.Name;
    EXPECT_GT(left, sent.rfind(EnterAlternate)) << c.Name;
  }
}

}  // namespace
}  // namespace platform
