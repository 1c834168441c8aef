// One ZMODEM send session on a caller's line: the sender of zmodem/ driven by the line's
// bytes and the clock, the telnet coding of a telnet line, and what the host is told of it
// (a DSZLOG line the moment each file is settled, a message for the sysop). The line, the
// files and the reports are interfaces, so the same loop runs on a POSIX descriptor, a
// Windows handle or a test's fake line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "queue/transfer_log.h"
#include "zmodem/sender.h"

namespace dsz {

// What the host asked of the driver while it sent.
enum class HostStop : std::uint8_t {
  None,
  Cancel,  // stop now (a sysop's or host's end): the receiver is sent the cancel sequence
  HangUp,  // the host says the caller's line dropped: nothing more goes out
};

class Line {
 public:
  virtual ~Line() = default;

  struct Ready {
    bool Readable = false;  // Read has bytes, or will tell that the line is lost
    bool Writable = false;
  };
  // Waits at most TimeoutMs until the line can be read or, when WantWrite, written, or the
  // host asks something of the driver (Host_Stop).
  virtual Ready Wait(bool wantWrite, std::uint32_t timeoutMs) = 0;
  // The count of bytes read or written, 0 when the line has none or takes none now, -1 when
  // the line is lost (the caller hung up, the far end closed).
  virtual std::int64_t Read(std::uint8_t* data, std::size_t size) = 0;
  virtual std::int64_t Write(const std::uint8_t* data, std::size_t size) = 0;
  virtual HostStop Host_Stop() = 0;
};

// The files as the edge opens them: beside what the sender reads, why the last Open or
// Read failed, for the sysop.
class SessionFiles : public zmodem::FileReader {
 public:
  virtual std::string Failure() const = 0;
};

// Where the session tells what it did.
class SessionReports {
 public:
  virtual ~SessionReports() = default;
  // One file's DSZLOG line.
  virtual void Log(const queue::TransferLogLine& line) = 0;
  // One line for the sysop's DSZ_STDERR, "dsz: " first, no line end.
  virtual void Message(const std::string& text) = 0;
};

struct SessionSettings {
  zmodem::Options Protocol;
  bool Telnet = false;       // double every 0xFF sent, take telnet commands out of what comes
  std::uint32_t Speed = 0;   // the command line's, for the log lines
  // Milliseconds on a clock that never goes back; the steady clock when empty.
  std::function<std::uint64_t()> Now;
};

struct SessionOutcome {
  zmodem::End End = zmodem::End::Running;
  bool AllDelivered = false;  // every file was settled, each sent or skipped by the receiver
  bool LineLost = false;      // the line went (or the host said so) before the session ended
  HostStop Stopped = HostStop::None;
};

// Sends Listed (the paths as the command line and lists gave them, opened through Files in
// that order) on Line until the session ends, the line goes or the host stops it.
SessionOutcome Run_Session(Line& line, SessionFiles& files, const std::vector<std::string>& listed,
                           const SessionSettings& settings, SessionReports& reports);

}  // namespace dsz
