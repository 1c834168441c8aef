// Whole runs of the kit in a child process, with this process as the caller on the far end
// of a socket pair or a pseudo-terminal, so that every way out through the exit path runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "doorkit/doorkit.h"
#include "platform/fatal_stop.h"
#include "platform/headless_device.h"
#include "tests/doorkit/recording_drivers.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::Read_File;
using test_support::Write_File;

// The last line, 3, is the node: it turns "node*N.log" into the node3.log that Log() reads and
// gives the RA03 in the expected log lines, so those must change with it. The ninth line is the
// minutes left.
std::string Door32(const std::string& comm, int fd, const std::string& baud, const std::string& minutes = "42") {
  return comm + "\r\n" + std::to_string(fd) + "\r\n" + baud +
         "\r\nTEST BBS\r\n1\r\nJohn Smith\r\nJohnny\r\n50\r\n" + minutes + "\r\n1\r\n3\r\n";
}

// Reads from Fd until Wanted has come or five seconds passed; returns all that came.
std::string ReadUntil(int fd, const std::string& wanted) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The search covers everything read so far, so a Wanted split over two reads is still found. One
  // read can also bring bytes that follow Wanted, and they are returned too, which is why a
  // comparison for equality also proves that nothing extra came with it.
  while (got.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < until) {
    struct pollfd ready {fd, POLLIN, 0};
    // A quiet 50 ms just goes round again, so the deadline is looked at even when nothing comes.
    if (poll(&ready, 1, 50) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    // A closed socket gives 0 here, and a pseudo-terminal whose other side is closed gives an
    // error. Both end the wait early with what has come.
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void Send(int fd, const std::string& bytes) {
  // A failed ASSERT leaves this function but not the test that called it, so the steps after a
  // failed send still run.
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The exit status of Pid, or -1 when it does not end within ten seconds.
int ExitStatus(pid_t pid) {
  for (int i = 0; i < 1000; ++i) {
    int status = 0;
    // Death by a signal is reported as 128 plus its number, as a shell does: SIGTERM, 15, gives
    // 143 and so differs from the 0 of an orderly carrier loss.
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // SIGKILL cannot be caught, so the blocking wait after it ends and leaves no zombie behind.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// Runs the door in a forked copy of the test process, so a call that ends the process ends the
// child alone. The parent judges the run from outside, by exit status, log and captured output.
// Whatever the child needs, such as Script, the environment or the drop file, has to be set before
// the fork; later changes to variables stay in the process that made them.
class DoorRunTest : public ::testing::Test {
 protected:
  // Starts the kit in a child: Prepare sets up its descriptors, then the kit starts on the
  // drop file in the test folder and Body runs. Returning from Body exits with 99.
  pid_t StartDoor(const std::function<void()>& prepare, const std::function<void()>& body) {
    const pid_t pid = fork();
    // The parent leaves here with the child's pid. The child must not return from this function,
    // or it would carry on with the test as a second runner.
    if (pid != 0) return pid;
    prepare();
    const int out = open((folder_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((folder_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Prepare has already run, so a test that put its own terminal on descriptor 1 clears
    // StdoutToFile to keep it there.
    if (StdoutToFile) dup2(out, 1);
    dup2(err, 2);
    setenv("GIVRO_SYSLOG", (folder_ / "node*N.log").c_str(), 1);
    static doorkit_test::LineOutput output;
    static doorkit_test::LineKeys input;
    doorkit::InstallDrivers(output, input);
    // The port argument is 1 while the drop file names node 3. The tests expect node3.log and
    // RA03, so the node in the log has to come from the drop file.
    std::string program = "/proc/self/exe", port = "1", drop = folder_.Path();
    char* argv[] = {program.data(), port.data(), drop.data(), nullptr};
    doorkit::Startup(3, argv);
    body();
    // Unlike exit, _exit runs no exit handlers or static destructors of the copied test process.
    // The 99 shows that Body came back when it should have ended the door.
    _exit(99);
  }

  std::string Log() { return Read_File(folder_ / "node3.log"); }

  // Echoes the caller's keys upper-cased; "q" ends the door with 5, "r" runs the script.
  static void EchoLoop() {
    for (;;) {
      const std::uint8_t key = doorkit::ReadKey();
      if (key == 'q') doorkit::End(5);
      if (key == 'r') {
        // The blanks around the path and the argument are deliberate: the script must still be
        // found and get "ping" without them. <BACK> goes out after RunProgram has returned, so the
        // far end knows that the door has the line again.
        doorkit::RunProgram("  " + Script + "  ping  ");
        doorkit::SendToCaller("<BACK>");
        continue;
      }
      doorkit::SendToCaller(doorkit::UpperCase(std::string(1, static_cast<char>(key))));
    }
  }

  test_support::TempFolder folder_;
  bool StdoutToFile = true;
  // Static because EchoLoop is static and captures nothing. It keeps its value from test to test,
  // so a test that sends "r" sets it first.
  static inline std::string Script;
};

// The parent plays the caller on sockets_[0] and the child holds sockets_[1], whose number goes
// into the drop file and stays valid across the fork. Each side closes the end it does not use.
class SocketDoorTest : public DoorRunTest {
 protected:
  void SetUp() override { ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_), 0); }
  void TearDown() override {
    close(sockets_[0]);
    close(sockets_[1]);
  }
  pid_t Start(const std::function<void()>& body, const std::string& minutes = "42") {
    Write_File(folder_ / "DOOR32.SYS", Door32("2", sockets_[1], "38400", minutes));
    const pid_t pid = StartDoor([&] { close(sockets_[0]); }, body);
    // An open copy in the parent would keep the door's end alive after the child is gone, and a
    // read on sockets_[0] would not see the end of the stream.
    close(sockets_[1]);
    sockets_[1] = -1;
    return pid;
  }
  int sockets_[2] = {-1, -1};
};

TEST_F(SocketDoorTest, BytesPassRawAndEndOfInputIsCarrierLoss) {
  const pid_t pid = Start(EchoLoop);
  EXPECT_EQ(ReadUntil(sockets_[0], "<CLS>"), "<CLS>");
  // In code page 437, 0x81 is ü and 0x9A is Ü, so the echo shows that high bytes arrive unchanged
  // and that UpperCase goes by that code page.
  Send(sockets_[0], std::string("ab\r\n\x81", 5));
  EXPECT_EQ(ReadUntil(sockets_[0], "\x9a"), "AB\r\n\x9a");
  // Closes the sending direction alone: the door reads end of input while its own end can still
  // write.
  shutdown(sockets_[0], SHUT_WR);
  EXPECT_EQ(ExitStatus(pid), 0);
  EXPECT_NE(Log().find(" RA03 Carrier lost.\r\n"), std::string::npos) << Log();
  EXPECT_EQ(Read_File(folder_ / "stdout"), "");
  EXPECT_EQ(Read_File(folder_ / "stderr"), "");
}

TEST_F(SocketDoorTest, RunProgramHandsTheLineToTheChildAndTakesItBack) {
  Script = folder_ / "child.sh";
  // The "err" line must turn up nowhere: the exact comparisons below keep it off the caller's
  // line, and the last check keeps it out of the door's standard error.
  Write_File(Script, "#!/bin/sh\necho out \"$1\"\necho err >&2\nread line\necho \"got:$line\"\n");
  chmod(Script.c_str(), 0700);
  const pid_t pid = Start(EchoLoop);
  ReadUntil(sockets_[0], "<CLS>");
  Send(sockets_[0], "r");
  EXPECT_EQ(ReadUntil(sockets_[0], "out ping\n"), "out ping\n");
  Send(sockets_[0], "hello\n");
  EXPECT_EQ(ReadUntil(sockets_[0], "<BACK>"), "got:hello\n<BACK>");
  Send(sockets_[0], "q");
  EXPECT_EQ(ExitStatus(pid), 5);
  EXPECT_EQ(Read_File(folder_ / "stderr"), "");
}

TEST_F(SocketDoorTest, Utf8CallerGetsGlyphsAndTypesCodePage437KeysWhileAProgramHasTheLineRaw) {
  Script = folder_ / "child.sh";
  Write_File(Script, "#!/bin/sh\nprintf '\\311\\n'\n");
  chmod(Script.c_str(), 0700);
  setenv("GIVRO_CHARSET", "UTF-8", 1);
  const pid_t pid = Start(EchoLoop);
  // The child took its copy of the environment at the fork, so clearing the variable here affects
  // later tests and not the running door.
  unsetenv("GIVRO_CHARSET");
  ReadUntil(sockets_[0], "<CLS>");
  // ü typed in two pieces comes back upper-cased as Ü.
  Send(sockets_[0], "\xc3");
  // The pause makes the two bytes of ü, C3 BC, arrive in separate reads, so the door has to keep
  // the first until the second comes.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Send(sockets_[0], "\xbc" "a");
  EXPECT_EQ(ReadUntil(sockets_[0], "A"), "\xc3\x9c" "A");
  // No key for a stray byte, a cut sequence or a character without a code page 437 code.
  Send(sockets_[0], "\xa9\xe2" "b" "\xe2\x82\xac" "c");
  EXPECT_EQ(ReadUntil(sockets_[0], "C"), "BC");
  Send(sockets_[0], "r");
  // Octal 311 is 0xC9, a box corner in code page 437. Had the program's output been translated for
  // the UTF-8 caller, three bytes would have come in its place.
  EXPECT_EQ(ReadUntil(sockets_[0], "<BACK>"), "\xc9\n<BACK>");
  Send(sockets_[0], "q");
  EXPECT_EQ(ExitStatus(pid), 5);
}

TEST_F(SocketDoorTest, HangupSignalDuringAProgramEndsItAndReachesTheExitPath) {
  // The program would outlast any host's patience; the signal goes to the door alone.
  Script = folder_ / "transfer.sh";
  // With exec the shell becomes the sleep, so there is one process to end. It lasts 60 seconds
  // against the ten of ExitStatus, so a door that waited for it would give -1.
  Write_File(Script, "#!/bin/sh\necho started\nexec sleep 60\n");
  chmod(Script.c_str(), 0700);
  for (const int signal : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(signal);
    // Emptied for each signal, or the line logged in the first round could satisfy the check in
    // the second.
    Write_File(folder_ / "node3.log", "");
    if (sockets_[0] < 0) {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_), 0);
    }
    const pid_t pid = Start(EchoLoop);
    ReadUntil(sockets_[0], "<CLS>");
    Send(sockets_[0], "r");
    ASSERT_EQ(ReadUntil(sockets_[0], "started\n"), "started\n");
    kill(pid, signal);
    EXPECT_EQ(ExitStatus(pid), 0);
    EXPECT_TRUE(Log().ends_with(" RA03 Carrier lost.\r\n")) << Log();
    close(sockets_[0]);
    sockets_[0] = -1;
  }
}

TEST_F(SocketDoorTest, HangupSignalEndsAWriteToAFullNonBlockingLine) {
  const int line = sockets_[1];
  const pid_t pid = Start([line] {
    // On a non-blocking socket a full buffer makes the write fail at once instead of waiting, so
    // the kit has to do the waiting itself, and the signal must end that wait.
    fcntl(line, F_SETFL, fcntl(line, F_GETFL) | O_NONBLOCK);
    doorkit::SendToCaller("<READY>");
    // Far more than the line holds, to a caller who reads no more.
    doorkit::SendToCaller(std::string(8 << 20, 'x'));
    // Reached when the large write returns, so a status of 2 means that the hangup did not end the
    // door from inside it.
    _exit(2);
  });
  ReadUntil(sockets_[0], "<READY>");
  // Gives the child time to fill the line, so that the signal finds it in the middle of the 8 MiB
  // write.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGHUP);
  EXPECT_EQ(ExitStatus(pid), 0);
  EXPECT_NE(Log().find("Carrier lost.\r\n"), std::string::npos) << Log();
}

TEST_F(SocketDoorTest, FatalStopLogsTheRuntimeErrorQuietly) {
  const pid_t pid = Start([] { platform::Fatal_IO_Stop(100, 0x2a); });
  EXPECT_EQ(ExitStatus(pid), 100);
  EXPECT_NE(Log().find(" RA03 Runtime error 100 at 0000:002A within door, back to the BBS.\r\n"), std::string::npos)
      << Log();
  EXPECT_EQ(Read_File(folder_ / "stdout"), "");
  EXPECT_EQ(Read_File(folder_ / "stderr"), "");
}

TEST_F(SocketDoorTest, InactivityAndTimeLeftEndTheDoor) {
  setenv("GIVRO_IDLE", "1", 1);
  pid_t pid = Start(EchoLoop);
  unsetenv("GIVRO_IDLE");
  EXPECT_EQ(ExitStatus(pid), 0);
  EXPECT_NE(Log().find("Keyboard inactivity timeout. User disconnected.\r\n"), std::string::npos) << Log();

  // The last minute taken away by the sysop's key: the next watch ends the call.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_), 0);
  pid = Start(
      [] {
        // The call starts with 1 minute, so this brings it to 0; status 1 means it did not. Watch
        // must then end the door itself, as returning from it gives 2.
        doorkit::TakeMinute();
        if (doorkit::Caller().MinutesLeft != 0) _exit(1);
        doorkit::Watch();
        _exit(2);
      },
      "1");
  EXPECT_EQ(ExitStatus(pid), 0);
}

// The child has the slave side as standard input and output, and the parent types and reads on the
// master. The parent keeps slave_ open as well, so it can inspect the terminal's settings during
// the run and after the child has ended.
class PtyDoorTest : public DoorRunTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    StdoutToFile = false;
    Write_File(folder_ / "door32.sys", Door32("0", -1, "115200"));
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  pid_t Start() {
    return StartDoor(
        [&] {
          dup2(slave_, 0);
          dup2(slave_, 1);
          close(master_);
        },
        EchoLoop);
  }
  struct termios Settings() {
    struct termios settings {};
    // Settings belong to the terminal and not to a descriptor, so the parent sees here what the
    // child has set.
    tcgetattr(slave_, &settings);
    return settings;
  }
  int master_ = -1, slave_ = -1;
};

TEST_F(PtyDoorTest, RawWhileTheDoorRunsAndRestoredAfter) {
  const struct termios before = Settings();
  // Without echo at the start, the later checks could not tell a changed terminal from an
  // untouched one.
  ASSERT_TRUE(before.c_lflag & ECHO);
  const pid_t pid = Start();
  EXPECT_EQ(ReadUntil(master_, "<CLS>"), "<CLS>");
  const struct termios raw = Settings();
  EXPECT_FALSE(raw.c_lflag & (ECHO | ICANON | ISIG));
  EXPECT_FALSE(raw.c_iflag & (ICRNL | ISTRIP | IXON));
  EXPECT_FALSE(raw.c_oflag & OPOST);
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));

  // No echo, no CR to LF, 8 bits, control bytes as they are.
  Send(master_, std::string("a\r\x03\xa4", 4));
  EXPECT_EQ(ReadUntil(master_, "\xa5"), std::string("A\r\x03\xa5", 4));
  Send(master_, "q");
  EXPECT_EQ(ExitStatus(pid), 5);
  const struct termios after = Settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(PtyDoorTest, HangupSignalIsCarrierLossAndRestoresTheTerminal) {
  const struct termios before = Settings();
  const pid_t pid = Start();
  ReadUntil(master_, "<CLS>");
  kill(pid, SIGTERM);
  EXPECT_EQ(ExitStatus(pid), 0);
  EXPECT_NE(Log().find("Carrier lost.\r\n"), std::string::npos) << Log();
  EXPECT_EQ(Settings().c_lflag, before.c_lflag);
}

TEST_F(PtyDoorTest, RawModeComesBackAfterAChildChangedIt) {
  Script = folder_ / "sane.sh";
  Write_File(Script, "#!/bin/sh\nstty sane\necho done\n");
  chmod(Script.c_str(), 0700);
  const pid_t pid = Start();
  ReadUntil(master_, "<CLS>");
  Send(master_, "r");
  // After "stty sane" the terminal may rewrite line ends, so the test looks for the marker alone.
  // Once it has come, RunProgram is over and the settings are the door's again.
  EXPECT_NE(ReadUntil(master_, "<BACK>").find("<BACK>"), std::string::npos);
  EXPECT_FALSE(Settings().c_lflag & (ECHO | ICANON));
  Send(master_, "q");
  EXPECT_EQ(ExitStatus(pid), 5);
}

TEST_F(DoorRunTest, NoDropFileEndsWithOneLineOnStandardError) {
  const pid_t pid = StartDoor([] {}, [] {});
  // Body is empty, so had Startup returned, the status would be 99.
  EXPECT_EQ(ExitStatus(pid), 1);
  std::string folder = folder_.Path();
  // Path() ends in a separator, which the message leaves out.
  folder.pop_back();
  EXPECT_EQ(Read_File(folder_ / "stderr"),
            "givro: no drop file (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS or DORINFO1.DEF) in " + folder + "\n");
}

TEST_F(DoorRunTest, LocalCallTakesKeysFromTheLocalDeviceAndRunsHotKeys) {
  Write_File(folder_ / "DOOR32.SYS", Door32("0", 0, "0"));
  const pid_t pid = StartDoor(
      [] {
        // Static because the kit still reads keys from the device after this function has
        // returned.
        static platform::HeadlessDevice device;
        device.Queue_Char('a');
        device.Queue_Scan(59);  // F1: the sysop's
        device.Queue_Scan(72);  // Up: a minute more
        device.Queue_Scan(75);  // Left: no handler, so the door's
        doorkit::UseLocalDevice(&device);
      },
      [] {
        if (!doorkit::IsLocalCall() || doorkit::HotKey(72) != doorkit::AddMinute ||
            doorkit::HotKey(80) != doorkit::TakeMinute)
          _exit(1);
        std::string keys;
        platform::BiosKey key;
        while (doorkit::ReadLocalKey(key)) keys += std::to_string(key.Char) + "/" + std::to_string(key.Scan) + " ";
        // F1 and Up are used up by their handlers, so "a" (97/0) and Left (0/75) remain. Up also
        // turns the 42 minutes of the drop file into 43.
        if (keys != "97/0 0/75 ") _exit(2);
        if (doorkit::Caller().MinutesLeft != 43) _exit(3);
        doorkit::SendToCaller("nothing goes out");
        if (doorkit::ReadCallerByte(0) != -1) _exit(4);
        doorkit::End(0);
      });
  EXPECT_EQ(ExitStatus(pid), 0);
  EXPECT_EQ(Read_File(folder_ / "stdout"), "");
}

TEST_F(DoorRunTest, LocalCallShowsTheLocalScreenOnTheTerminal) {
  int master = -1, slave = -1;
  struct winsize size {};
  size.ws_col = 80;
  size.ws_row = 25;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  Write_File(folder_ / "DOOR32.SYS", Door32("0", 0, "0"));
  const pid_t pid = StartDoor(
      [&] {
        // The pseudo-terminal becomes this process's own terminal, /dev/tty.
        setsid();
        // A process can take a controlling terminal this way only as a session leader without one,
        // so setsid has to come first.
        ioctl(slave, TIOCSCTTY, 0);
        close(master);
        setenv("TERM", "xterm", 1);
      },
      [] {
        platform::TextPage& page = doorkit::LocalScreen();
        // The two cells are neighbours with the same attribute, so no colour change needs to come
        // between the letters and the parent can look for "GV" in one piece.
        page.At(1, 1) = {'G', 0x0e};
        page.At(2, 1) = {'V', 0x0e};
        platform::BiosKey key;
        for (;;) {
          if (doorkit::ReadLocalKey(key) && key.Char == 'q') doorkit::End(7);
          doorkit::ReadCallerByte(20);
        }
      });
  close(slave);
  EXPECT_NE(ReadUntil(master, "GV").find("GV"), std::string::npos);
  Send(master, "q");
  EXPECT_EQ(ExitStatus(pid), 7);
  EXPECT_EQ(Read_File(folder_ / "stdout"), "");
  close(master);
}

}  // namespace
