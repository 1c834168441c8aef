// A ZMODEM sender with no I/O of its own. It is fed the receiver's bytes and the time, and
// asked for the bytes to send; it reads the files through a FileReader the caller gives it.
// The line, the files and the timers are the caller's, so the same sender runs on a pty, a
// socket or a Windows handle, under tests and under a fuzzer.
//
// A session: ZRQINIT until the receiver's ZRINIT; for each file ZFILE, then ZDATA from the
// offset the receiver asks (ZRPOS), ZEOF, and the receiver's ZRINIT for the next; ZFIN both
// ways and "OO". Each file's result is settled from what the receiver said, never guessed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zmodem {

// What the receiver is told of a file in its ZFILE.
struct FileInfo {
  std::string Name;                // as the receiver is to store it: the file's own name, no folder
  std::uint64_t Size = 0;
  std::int64_t ModifiedTime = 0;   // seconds since 1970-01-01 UTC
  std::uint32_t Mode = 0;          // Unix permission and type bits; 0 when unknown
};

// The files of one session, numbered from 0 in the order they are to go. At the start the
// sender opens each once for its size (the receiver is told the bytes still to come), then
// again in turn to send it.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Opens file Index for reading, closing the one before; nothing when it cannot be read,
  // and the sender settles it as an error with 0 bytes and goes on to the next. A file of
  // 4 GiB or more, past ZMODEM's 32-bit offsets, is settled so too, without being offered.
  virtual std::optional<FileInfo> Open(std::size_t index) = 0;
  // Reads up to Size bytes at Offset of the open file into Data: the count read, short only
  // at the file's end, or -1 when the read failed.
  virtual std::int64_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) = 0;
};

struct Options {
  // Escape every control character, for lines that rewrite them (the receiver's ESCCTL
  // asks for the same).
  bool EscapeControls = false;
  // The line's speed in bits per second, for the size of the data subpackets; 0 when
  // unknown, taken as fast.
  std::uint32_t LineSpeed = 0;
  // How long the receiver may be silent when an answer is due, and how many times a
  // header is sent again before the session is given up.
  std::uint32_t TimeoutMs = 10000;
  unsigned Retries = 10;
};

enum class Result : std::uint8_t {
  Sent,      // the receiver acknowledged the file's end (ZEOF answered with ZRINIT)
  Skipped,   // the receiver would not take it (ZSKIP)
  Error,     // not delivered: unreadable, refused (ZFERR), cancelled or given up
  LineLost,  // the line went while it was being sent
};

// One file's result, settled the moment the receiver's answer (or the line's loss) decides it.
struct Settled {
  std::size_t File = 0;
  Result How = Result::Error;
  std::uint64_t Bytes = 0;       // the file's bytes the receiver holds: its size when Sent, else
                                 // the last offset the receiver confirmed (ZRPOS, ZACK)
  std::uint32_t Errors = 0;      // the receiver's requests to go back (ZRPOS after the start)
  std::uint32_t BlockSize = 0;   // the data subpacket length in use at the end
  std::uint64_t Milliseconds = 0;  // from the receiver's first ZRPOS for the file to its result
};

// How the session ended.
enum class End : std::uint8_t {
  Running,
  Finished,   // ZFIN answered: every file was settled by the receiver
  Cancelled,  // the receiver sent five CANs or refused the session (ZABORT, ZFERR, ZCAN,
              // ZFIN for a file), Cancel was called, or a file could not be read on
  TimedOut,   // the receiver stopped answering, or answered wrongly too often
  LineLost,   // Line_Lost was called
};

class Sender {
 public:
  Sender(std::size_t fileCount, FileReader& files, Options options, std::uint64_t nowMs);
  ~Sender();
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;

  // The receiver's bytes as they came off the line (any telnet coding already taken out).
  void Take(std::span<const std::uint8_t> bytes, std::uint64_t nowMs);

  // Appends to Out what is to be sent next, about Wanted bytes at most (whole headers and
  // subpackets, so one subpacket may pass it); nothing while an answer is awaited.
  void Give(std::string& out, std::size_t wanted, std::uint64_t nowMs);

  // Whether Give has bytes now; when not, the sender waits for the receiver or the clock.
  bool Has_Output() const;
  // When the sender next wants Give or Take called though nothing has come: a timeout.
  std::optional<std::uint64_t> Deadline() const;

  // The line has gone: the file being sent is settled LineLost.
  void Line_Lost(std::uint64_t nowMs);
  // Stop at once (a host's signal): Give then yields the cancel sequence, and the file
  // being sent is settled Error.
  void Cancel(std::uint64_t nowMs);

  // The results settled since the last call, in the order they were settled. Files the
  // session never came to have none.
  std::vector<Settled> Take_Settled();

  End Ended() const;  // Running until the session is over and Give has nothing more

 private:
  // The protocol state lives in the implementation.
  struct State;
  std::unique_ptr<State> State_;
};

}  // namespace zmodem
