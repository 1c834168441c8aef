#include "tools/dsz/zmodem_session.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <span>

#include "platform/telnet_codec.h"

namespace dsz {
namespace {

// Bytes handed out by the sender and not yet taken by the line are topped up below this
// mark: on a line of known speed about half a second's worth, so that a receiver's request
// to go back finds little already on its way; on a fast line enough for few, large writes.
constexpr std::size_t FastOutbox = 32768;
constexpr std::size_t SlowestOutbox = 1024;

std::size_t Outbox_Low(std::uint32_t lineSpeed) {
  if (lineSpeed == 0) return FastOutbox;
  return std::clamp<std::size_t>(lineSpeed / 10 / 2, SlowestOutbox, FastOutbox);
}

// The line's pace as it shows: what it took in the last half second or so. A door gives no
// speed, and a modem's line behind it must not be handed a fast line's outbox: the receiver
// would read that much of old data after asking to go back, and answers due would wait
// behind it past their timeouts.
constexpr std::uint64_t PaceSpanMs = 500;

constexpr std::size_t ReadSize = 16384;
// What may still go out once the session is over (the "OO", a cancel) gets this long after
// the line last took a byte, and this long in all: a caller who stopped reading must not hold
// the door, and a slow line still gets its cancel.
constexpr std::uint64_t LastWordsMs = 1000;
constexpr std::uint64_t LastWordsLimitMs = 10000;
// A line that takes nothing for this many of the sender's timeouts is taken as lost.
constexpr std::uint64_t StalledTimeouts = 3;
// A socket reports room again only once much of its buffer has gone, which on a slow line
// can take longer than the stall above: it is offered bytes this often all the same.
constexpr std::uint64_t WriteProbeMs = 250;

// Where the telnet coding of what went out stands: a command may be half written.
enum class TelnetAt : std::uint8_t { Data, Command, Option };

TelnetAt Telnet_After(TelnetAt at, std::uint8_t byte) {
  switch (at) {
    case TelnetAt::Data:
      return byte == platform::telnet::Iac ? TelnetAt::Command : TelnetAt::Data;
    case TelnetAt::Command:
      return byte >= platform::telnet::Will && byte <= platform::telnet::Dont ? TelnetAt::Option : TelnetAt::Data;
    case TelnetAt::Option:
      break;
  }
  return TelnetAt::Data;
}

std::uint64_t Steady_Ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

char Letter_Of(zmodem::Result how) {
  switch (how) {
    case zmodem::Result::Sent:
      return queue::TransferSent;
    case zmodem::Result::Skipped:
      return queue::TransferSkipped;
    case zmodem::Result::LineLost:
      return queue::TransferCarrierLost;
    case zmodem::Result::Error:
      break;
  }
  return queue::TransferError;
}

// The sender's reader, watched: why a file could not be opened or read, for the sysop once
// the file is settled, and the first offset read, where a resumed file began this session.
class WatchedFiles final : public zmodem::FileReader {
 public:
  struct Note {
    std::string Failure;  // "cannot send P: REASON" or "cannot read P: REASON"; "" for none
    std::optional<std::uint64_t> FirstRead;
  };

  WatchedFiles(SessionFiles& files, const std::vector<std::string>& listed)
      : Files_(files), Listed_(listed), Notes_(listed.size()) {}

  std::optional<zmodem::FileInfo> Open(std::size_t index) override {
    Current_ = index;
    std::optional<zmodem::FileInfo> info = Files_.Open(index);
    if (index >= Notes_.size()) return info;
    std::string& failure = Notes_[index].Failure;
    if (!info) {
      failure = "cannot send " + Listed_[index] + ": " + Files_.Failure();
    } else if (info->Size > std::numeric_limits<std::uint32_t>::max()) {
      // The sender settles such a file at once, unoffered.
      failure = "cannot send " + Listed_[index] + ": it is 4 GiB or more, past ZMODEM's 32-bit offsets";
    } else {
      failure.clear();
    }
    return info;
  }

  std::int64_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    const std::int64_t got = Files_.Read(offset, data, size);
    if (Current_ >= Notes_.size()) return got;
    Note& note = Notes_[Current_];
    if (!note.FirstRead) note.FirstRead = offset;
    if (got < 0 && note.Failure.empty()) note.Failure = "cannot read " + Listed_[Current_] + ": " + Files_.Failure();
    return got;
  }

  const Note& Of(std::size_t index) const { return Notes_[index]; }

 private:
  SessionFiles& Files_;
  const std::vector<std::string>& Listed_;
  std::vector<Note> Notes_;
  std::size_t Current_ = 0;
};

std::string Settled_Message(const zmodem::Settled& settled, const std::string& path, std::uint32_t cps) {
  const std::string bytes = std::to_string(settled.Bytes) + " bytes";
  switch (settled.How) {
    case zmodem::Result::Sent:
      return "dsz: sent " + path + " (" + bytes + ", " + std::to_string(cps) + " cps, " +
             std::to_string(settled.Errors) + " errors)";
    case zmodem::Result::Skipped:
      return "dsz: skipped by the receiver: " + path;
    case zmodem::Result::LineLost:
      return "dsz: the line went while sending " + path + ", " + bytes + " had arrived";
    case zmodem::Result::Error:
      break;
  }
  return "dsz: not sent: " + path + ", " + bytes + " had arrived";
}

class Session {
 public:
  Session(Line& line, SessionFiles& files, const std::vector<std::string>& listed, const SessionSettings& settings,
          SessionReports& reports)
      : Line_(line),
        Listed_(listed),
        Settings_(settings),
        Reports_(reports),
        Files_(files, listed),
        Delivered_(listed.size(), false),
        Sender_(listed.size(), Files_, settings.Protocol, Now()) {}

  SessionOutcome Run();

 private:
  std::uint64_t Now() const { return Settings_.Now ? Settings_.Now() : Steady_Ms(); }
  void Fill(std::uint64_t now);
  void Take_From_Line(std::uint64_t now);
  void Give_To_Line(std::uint64_t now);
  void Lose_Line(std::uint64_t now);
  void Drop_Unsent();
  std::size_t Outbox_Mark(std::uint64_t now);
  void End_Soon(std::uint64_t now);
  void Report_Settled();
  std::uint32_t Wait_Limit(std::uint64_t now) const;
  bool Outbox_Empty() const { return Sent_ == Outbox_.size(); }

  Line& Line_;
  const std::vector<std::string>& Listed_;
  const SessionSettings& Settings_;
  SessionReports& Reports_;
  WatchedFiles Files_;
  std::vector<bool> Delivered_;
  zmodem::Sender Sender_;
  platform::TelnetDecoder Decoder_;
  std::string Outbox_;  // on its way to the line, telnet-coded where the line is telnet
  std::size_t Sent_ = 0;
  std::string Given_;
  std::string Data_;
  std::string Replies_;
  std::uint8_t Buffer_[ReadSize];
  std::uint64_t LastProgress_ = 0;  // when the line last took bytes, or had none to take
  std::uint64_t LastWrite_ = 0;     // when the line was last offered bytes
  std::uint64_t PaceFrom_ = 0;      // the span the line's pace is counted in, and the one before
  std::size_t Took_ = 0;
  std::size_t TookBefore_ = 0;
  TelnetAt Written_ = TelnetAt::Data;
  std::optional<std::uint64_t> EndBy_;
  std::uint64_t EndingSince_ = 0;
  SessionOutcome Outcome_;
};

void Session::Fill(std::uint64_t now) {
  const std::size_t low = Outbox_Mark(now);
  while (Outbox_.size() - Sent_ < low && Sender_.Has_Output()) {
    if (Sent_ > 0) {
      Outbox_.erase(0, Sent_);
      Sent_ = 0;
    }
    if (!Settings_.Telnet) {
      Sender_.Give(Outbox_, 2 * low, now);
      continue;
    }
    Given_.clear();
    Sender_.Give(Given_, 2 * low, now);
    platform::Telnet_Encode(Given_, Outbox_);
  }
}

void Session::Take_From_Line(std::uint64_t now) {
  const std::int64_t got = Line_.Read(Buffer_, sizeof Buffer_);
  if (got < 0) return Lose_Line(now);
  if (got == 0 || Outcome_.End != zmodem::End::Running) return;
  const std::string_view bytes(reinterpret_cast<const char*>(Buffer_), static_cast<std::size_t>(got));
  if (!Settings_.Telnet) {
    Sender_.Take(std::span(Buffer_, static_cast<std::size_t>(got)), now);
    return;
  }
  Data_.clear();
  Replies_.clear();
  Decoder_.Feed(bytes, Data_, Replies_);
  // The replies go out between the sender's pieces, never inside one.
  Outbox_ += Replies_;
  if (!Data_.empty())
    Sender_.Take(std::span(reinterpret_cast<const std::uint8_t*>(Data_.data()), Data_.size()), now);
}

void Session::Give_To_Line(std::uint64_t now) {
  LastWrite_ = now;
  const std::int64_t put =
      Line_.Write(reinterpret_cast<const std::uint8_t*>(Outbox_.data()) + Sent_, Outbox_.size() - Sent_);
  if (put < 0) return Lose_Line(now);
  if (put == 0) return;
  if (Settings_.Telnet) {
    for (std::size_t i = Sent_; i < Sent_ + static_cast<std::size_t>(put); ++i)
      Written_ = Telnet_After(Written_, static_cast<std::uint8_t>(Outbox_[i]));
  }
  Sent_ += static_cast<std::size_t>(put);
  Outbox_Mark(now);
  Took_ += static_cast<std::size_t>(put);
  LastProgress_ = now;
  if (EndBy_ && *EndBy_ > now) EndBy_ = std::min(now + LastWordsMs, EndingSince_ + LastWordsLimitMs);
  if (Outbox_Empty()) {
    Outbox_.clear();
    Sent_ = 0;
  }
}

void Session::Lose_Line(std::uint64_t now) {
  // Once the session is over only its last words were still going out.
  if (Sender_.Ended() != zmodem::End::Running) {
    EndBy_ = now;
    return;
  }
  if (Outcome_.LineLost) return;
  Outcome_.LineLost = true;
  Sender_.Line_Lost(now);
}

// Bytes handed out and not yet taken by the line are topped up below this mark: what the line
// took lately, so that a fast line soon has its full outbox and a slow one only a moment's.
std::size_t Session::Outbox_Mark(std::uint64_t now) {
  if (now - PaceFrom_ >= PaceSpanMs) {
    TookBefore_ = now - PaceFrom_ < 2 * PaceSpanMs ? Took_ : 0;
    Took_ = 0;
    PaceFrom_ = now;
  }
  return std::clamp(std::max(Took_, TookBefore_), SlowestOutbox, Outbox_Low(Settings_.Protocol.LineSpeed));
}

// What waits to go is given up for the cancel sequence, which must reach a slow line at
// once; a telnet command half written is finished first.
void Session::Drop_Unsent() {
  std::size_t cut = Sent_;
  for (TelnetAt at = Written_; at != TelnetAt::Data && cut < Outbox_.size(); ++cut)
    at = Telnet_After(at, static_cast<std::uint8_t>(Outbox_[cut]));
  Outbox_.resize(cut);
}

// The session is over: what is left to go gets its last words' time.
void Session::End_Soon(std::uint64_t now) {
  EndingSince_ = now;
  EndBy_ = now + LastWordsMs;
}

void Session::Report_Settled() {
  for (const zmodem::Settled& settled : Sender_.Take_Settled()) {
    if (settled.File >= Listed_.size()) continue;
    const WatchedFiles::Note& note = Files_.Of(settled.File);
    // A resumed file counts only what went this time.
    const std::uint64_t from = std::min(note.FirstRead.value_or(settled.Bytes), settled.Bytes);
    const std::uint64_t cps = settled.Milliseconds == 0 ? 0 : (settled.Bytes - from) * 1000 / settled.Milliseconds;
    queue::TransferLogLine line;
    line.Status = Letter_Of(settled.How);
    line.Bytes = settled.Bytes;
    line.Speed = Settings_.Speed;
    line.Cps = static_cast<std::uint32_t>(std::min<std::uint64_t>(cps, std::numeric_limits<std::uint32_t>::max()));
    line.Errors = settled.Errors;
    line.BlockSize = settled.BlockSize;
    line.Rest = queue::Path_And_Serial(Listed_[settled.File]);
    Reports_.Log(line);
    Reports_.Message(settled.How == zmodem::Result::Error && !note.Failure.empty()
                         ? "dsz: " + note.Failure
                         : Settled_Message(settled, Listed_[settled.File], line.Cps));
    Delivered_[settled.File] = settled.How == zmodem::Result::Sent || settled.How == zmodem::Result::Skipped;
  }
}

std::uint32_t Session::Wait_Limit(std::uint64_t now) const {
  std::uint64_t until = now + Settings_.Protocol.TimeoutMs;
  if (const std::optional<std::uint64_t> deadline = Sender_.Deadline()) until = std::min(until, *deadline);
  if (!Outbox_Empty()) {
    until = std::min(until, LastProgress_ + StalledTimeouts * Settings_.Protocol.TimeoutMs);
    until = std::min(until, LastWrite_ + WriteProbeMs);
  }
  if (EndBy_) until = std::min(until, *EndBy_);
  return static_cast<std::uint32_t>(until > now ? until - now : 0);
}

SessionOutcome Session::Run() {
  LastProgress_ = Now();
  for (;;) {
    std::uint64_t now = Now();
    const HostStop stop = Line_.Host_Stop();
    const bool running = Sender_.Ended() == zmodem::End::Running;
    if (stop == HostStop::HangUp && running) {
      Outcome_.Stopped = HostStop::HangUp;
      Lose_Line(now);
    } else if (stop == HostStop::Cancel && running && Outcome_.Stopped == HostStop::None) {
      Outcome_.Stopped = HostStop::Cancel;
      Drop_Unsent();
      Sender_.Cancel(now);
      End_Soon(now);
    }
    if (!Outcome_.LineLost) Fill(now);
    Report_Settled();
    Outcome_.End = Sender_.Ended();
    if (Outcome_.LineLost) break;
    if (Outcome_.End != zmodem::End::Running) {
      if (Outbox_Empty()) break;
      if (!EndBy_) End_Soon(now);
    }
    if (EndBy_ && now >= *EndBy_) break;
    if (Outbox_Empty()) LastProgress_ = now;
    if (now - LastProgress_ >= StalledTimeouts * Settings_.Protocol.TimeoutMs) {
      Lose_Line(now);
      continue;
    }

    const Line::Ready ready = Line_.Wait(!Outbox_Empty(), Wait_Limit(now));
    now = Now();
    if (ready.Readable) Take_From_Line(now);
    const bool probe = now - LastWrite_ >= WriteProbeMs;
    if ((ready.Writable || probe) && !Outcome_.LineLost && !Outbox_Empty()) Give_To_Line(now);
    if (!Outcome_.LineLost && Outcome_.End == zmodem::End::Running) {
      const std::optional<std::uint64_t> deadline = Sender_.Deadline();
      if (deadline && now >= *deadline) Sender_.Take({}, now);
    }
  }
  Report_Settled();
  Outcome_.End = Sender_.Ended();
  Outcome_.AllDelivered = std::all_of(Delivered_.begin(), Delivered_.end(), [](bool delivered) { return delivered; });
  return Outcome_;
}

}  // namespace

SessionOutcome Run_Session(Line& line, SessionFiles& files, const std::vector<std::string>& listed,
                           const SessionSettings& settings, SessionReports& reports) {
  Session session(line, files, listed, settings, reports);
  SessionOutcome outcome = session.Run();
  switch (outcome.End) {
    case zmodem::End::Cancelled:
      if (outcome.Stopped == HostStop::None) reports.Message("dsz: the receiver cancelled the session");
      break;
    case zmodem::End::TimedOut:
      reports.Message("dsz: the receiver stopped answering; the session was given up");
      break;
    default:
      break;
  }
  if (outcome.Stopped == HostStop::Cancel) reports.Message("dsz: stopped by the host; the receiver was told to cancel");
  if (outcome.Stopped == HostStop::HangUp) reports.Message("dsz: the host hung up the line");
  else if (outcome.LineLost) reports.Message("dsz: the line was lost");
  return outcome;
}

}  // namespace dsz
