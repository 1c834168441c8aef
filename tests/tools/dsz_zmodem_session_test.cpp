// The session loop over a fake line with a scripted receiver at its far end: what each way of
// ending writes to DSZLOG, and the telnet coding both ways.
#include "tools/dsz/zmodem_session.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <tuple>

#include "platform/telnet_codec.h"
#include "zmodem/frames.h"
#include "tests/zmodem/wire_decoder.h"

namespace dsz {
namespace {

struct FakeFile {
  std::string Path;
  std::string Data;
  bool Openable = true;
  std::uint64_t Size = 0;  // the size told when larger than Data's
};

class FakeFiles final : public SessionFiles {
 public:
  explicit FakeFiles(std::vector<FakeFile> files) : Files_(std::move(files)) {}
  std::optional<zmodem::FileInfo> Open(std::size_t index) override {
    Open_ = index;
    if (!Files_[index].Openable) return std::nullopt;
    const std::string& path = Files_[index].Path;
    const std::uint64_t size = std::max<std::uint64_t>(Files_[index].Size, Files_[index].Data.size());
    return zmodem::FileInfo{path.substr(path.rfind('/') + 1), size, 0, 0100644};
  }
  std::int64_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    const std::string& bytes = Files_[Open_].Data;
    if (offset >= bytes.size()) return 0;
    const std::size_t n = std::min<std::size_t>(size, bytes.size() - offset);
    std::copy_n(bytes.data() + offset, n, data);
    return static_cast<std::int64_t>(n);
  }
  std::string Failure() const override { return "Permission denied"; }

 private:
  std::vector<FakeFile> Files_;
  std::size_t Open_ = 0;
};

// What befalls the line once the receiver has had Bytes of the file named File (counted
// from its ZFILE on).
// NoRoomShown: the line takes bytes but never says it has room, as a socket draining slowly.
enum class Mishap { None, LineLost, HangUp, Cancel, Stalled, NoRoomShown };
struct Trouble {
  Mishap What = Mishap::None;
  std::string File;
  std::size_t Bytes = 0;
  std::size_t WriteLimit = SIZE_MAX;  // the most the line takes at a time, as a slow one does
};

// Where the receiver wants each file from, by name: nothing skips it; 0 when not named.
using StartAt = std::map<std::string, std::optional<std::uint32_t>>;

// The receiver's side: reads the sender's frames off the line and answers them as rz would,
// from a script of where it wants each file from (nothing: it skips the file). With Telnet,
// what comes off the line is telnet-decoded first (a lone IAC is a fault), and the answers go
// with telnet commands among them.
class FakeLine final : public Line {
 public:
  FakeLine(std::uint64_t& clock, StartAt startAt, bool telnet, Trouble trouble, bool silent = false)
      : Clock_(clock), StartAt_(std::move(startAt)), Telnet_(telnet), Trouble_(trouble), Silent_(silent) {}

  Ready Wait(bool wantWrite, std::uint32_t timeoutMs) override {
    Clock_ += 1;
    const bool noRoom = (Trouble_.What == Mishap::Stalled || Trouble_.What == Mishap::NoRoomShown) && Triggered();
    Ready ready{Lost_ || !ToSender_.empty(), wantWrite && !noRoom};
    if (!ready.Readable && !ready.Writable) Clock_ += timeoutMs;
    return ready;
  }
  std::int64_t Read(std::uint8_t* data, std::size_t size) override {
    if (Lost_) return -1;
    const std::size_t n = std::min(size, ToSender_.size());
    std::copy_n(ToSender_.data(), n, data);
    ToSender_.erase(0, n);
    return static_cast<std::int64_t>(n);
  }
  std::int64_t Write(const std::uint8_t* data, std::size_t size) override {
    if (Lost_) return -1;
    if (Trouble_.What == Mishap::Stalled && Triggered()) return 0;
    if (Triggered() && !RawAtTrouble_) RawAtTrouble_ = Raw_.size();
    size = std::min(size, Trouble_.WriteLimit);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Raw_.append(bytes);
    if (Telnet_) {
      Decode_Telnet(bytes);
    } else {
      Take(bytes);
    }
    if (Triggered() && Trouble_.What == Mishap::LineLost) Lost_ = true;
    return static_cast<std::int64_t>(size);
  }
  HostStop Host_Stop() override {
    if (!Triggered()) return HostStop::None;
    if (Trouble_.What == Mishap::HangUp) return HostStop::HangUp;
    return Trouble_.What == Mishap::Cancel ? HostStop::Cancel : HostStop::None;
  }

  const std::string& Raw() const { return Raw_; }
  // What went on the line after the trouble began.
  std::size_t Raw_Since_Trouble() const { return Raw_.size() - RawAtTrouble_.value_or(Raw_.size()); }
  const std::string& Decoded() const { return Decoded_; }
  bool Lone_Iac() const { return LoneIac_; }
  const std::string& Commands() const { return Commands_; }
  // What arrived of the file named Name.
  const std::string& Received(const std::string& name) { return Received_[name]; }

 private:
  bool Triggered() const {
    return Trouble_.What != Mishap::None && File_ == Trouble_.File && InFile_ >= Trouble_.Bytes;
  }

  void Decode_Telnet(std::string_view bytes) {
    std::string plain;
    for (const char c : bytes) {
      if (PendingIac_) {
        PendingIac_ = false;
        if (static_cast<std::uint8_t>(c) == platform::telnet::Iac) {
          plain.push_back(c);
        } else {
          Commands_.push_back(static_cast<char>(platform::telnet::Iac));
          Commands_.push_back(c);
          if (static_cast<std::uint8_t>(c) < platform::telnet::Will) LoneIac_ = true;
          InOption_ = true;
        }
      } else if (InOption_) {
        Commands_.push_back(c);
        InOption_ = false;
      } else if (static_cast<std::uint8_t>(c) == platform::telnet::Iac) {
        PendingIac_ = true;
      } else {
        plain.push_back(c);
      }
    }
    Take(plain);
  }

  void Take(std::string_view bytes) {
    Decoded_.append(bytes);
    InFile_ += bytes.size();
    for (const zmodem::test::Frame& frame : Wire_.Feed(std::string(bytes))) {
      if (frame.What == zmodem::test::Frame::Raw) continue;
      EXPECT_TRUE(frame.CrcGood);
      if (frame.What == zmodem::test::Frame::Header) {
        Answer(frame);
      } else {
        Take_Subpacket(frame);
      }
    }
  }

  // ZSINIT's subpacket is the sender's flags, ZFILE's names the file, ZDATA's hold it.
  void Take_Subpacket(const zmodem::test::Frame& frame) {
    if (Framing_ == zmodem::Zsinit) return Send(zmodem::Zack, {});
    if (Framing_ == zmodem::Zfile) return Answer_File(frame.Data.substr(0, frame.Data.find('\0')));
    if (Framing_ != zmodem::Zdata) return;
    std::string& file = Received_[File_];
    if (file.size() < Position_ + frame.Data.size()) file.resize(Position_ + frame.Data.size());
    file.replace(Position_, frame.Data.size(), frame.Data);
    Position_ += static_cast<std::uint32_t>(frame.Data.size());
    if (frame.End == zmodem::Zcrcq || frame.End == zmodem::Zcrcw) Send(zmodem::Zack, zmodem::Position_Bytes(Position_));
  }

  void Send(std::uint8_t type, const zmodem::HeaderBytes& bytes) {
    if (Silent_) return;
    std::string header;
    Writer_.Hex_Header(header, type, bytes);
    if (!Telnet_) {
      ToSender_ += header;
      return;
    }
    // A caller's telnet client says things of its own mid-session.
    const std::string nop = {static_cast<char>(platform::telnet::Iac), static_cast<char>(platform::telnet::Nop)};
    ToSender_ += nop + header.substr(0, 3) + nop + header.substr(3);
  }

  void Answer(const zmodem::test::Frame& header) {
    Framing_ = header.Type;
    switch (header.Type) {
      case zmodem::Zrqinit:
      case zmodem::Zeof:
        if (header.Type == zmodem::Zeof) Between_ = true;
        Send(zmodem::Zrinit, {0, 0, 0, zmodem::Canfdx | zmodem::Canovio | zmodem::Canfc32});
        break;
      case zmodem::Zfin:
        Send(zmodem::Zfin, {});
        break;
      case zmodem::Zdata:
        Position_ = header.Position();
        break;
      default:
        break;
    }
  }

  // After ZFILE's subpacket, which names the file.
  void Answer_File(const std::string& name) {
    if (Between_) {
      File_ = name;
      InFile_ = 0;
      Between_ = false;
      if (Telnet_ && Received_.empty()) {
        const char ttype[] = {static_cast<char>(platform::telnet::Iac), static_cast<char>(platform::telnet::Do), 24};
        ToSender_.append(ttype, sizeof ttype);
      }
      Received_[name];
    }
    const auto wanted = StartAt_.find(name);
    const std::optional<std::uint32_t> from = wanted == StartAt_.end() ? 0u : wanted->second;
    if (!from) {
      Between_ = true;
      Send(zmodem::Zskip, {});
    } else {
      Send(zmodem::Zrpos, zmodem::Position_Bytes(*from));
    }
  }

  std::uint64_t& Clock_;
  StartAt StartAt_;
  bool Telnet_;
  Trouble Trouble_;
  bool Silent_;
  bool Lost_ = false;
  zmodem::test::WireDecoder Wire_;
  zmodem::FrameWriter Writer_;
  std::string ToSender_;
  std::string Raw_, Decoded_, Commands_;
  bool PendingIac_ = false, InOption_ = false, LoneIac_ = false;
  std::optional<std::size_t> RawAtTrouble_;
  std::string File_;
  bool Between_ = true;
  std::size_t InFile_ = 0;
  std::uint8_t Framing_ = 0;  // the last header's type, whose subpackets follow
  std::uint32_t Position_ = 0;
  std::map<std::string, std::string> Received_;
};

class CollectedReports final : public SessionReports {
 public:
  void Log(const queue::TransferLogLine& line) override { Lines.push_back(line); }
  void Message(const std::string& text) override { Messages.push_back(text); }
  std::vector<queue::TransferLogLine> Lines;
  std::vector<std::string> Messages;
};

// "Z3000 s E" for the lines logged: the letter, and the bytes of a file sent whole.
std::string Letters(const std::vector<queue::TransferLogLine>& lines) {
  std::string text;
  for (const queue::TransferLogLine& line : lines) {
    if (!text.empty()) text += ' ';
    text += line.Status;
    if (line.Status == queue::TransferSent) text += std::to_string(line.Bytes);
  }
  return text;
}

struct Run {
  SessionOutcome Outcome;
  CollectedReports Reports;
  std::unique_ptr<FakeLine> Line;
};

std::unique_ptr<Run> Send(std::vector<FakeFile> files, StartAt startAt, Trouble trouble = {}, bool telnet = false,
                          bool silent = false) {
  auto run = std::make_unique<Run>();
  std::uint64_t clock = 1000;
  run->Line = std::make_unique<FakeLine>(clock, std::move(startAt), telnet, trouble, silent);
  std::vector<std::string> listed;
  for (const FakeFile& file : files) listed.push_back(file.Path);
  FakeFiles reader(std::move(files));
  SessionSettings settings;
  settings.Telnet = telnet;
  settings.Speed = 19200;
  settings.Protocol.LineSpeed = 19200;
  settings.Now = [&clock] { return clock; };
  run->Outcome = Run_Session(*run->Line, reader, listed, settings, run->Reports);
  return run;
}

const std::string Small(3000, 'a');
const std::string Big(400 * 1024, 'b');
const std::vector<FakeFile> ThreeFiles = {{"/f/a", Small}, {"/f/b", Big}, {"/f/c", Small}};

TEST(DszZmodemSessionTest, EachWayOfEndingLogsWhatWasSettled) {
  const struct {
    const char* What;
    std::vector<FakeFile> Files;
    StartAt From;
    Trouble Befalls;
    std::string Logged;
    zmodem::End End;
    bool AllDelivered;
    bool LineLost;
    HostStop Stopped;
  } cases[] = {
      {"all sent", {{"/f/a", Small}, {"/f/b c", ""}, {"/f/d", Big}}, {}, {}, "Z3000 Z0 Z409600",
       zmodem::End::Finished, true, false, HostStop::None},
      {"a skip is no failure", {{"/f/a", Small}, {"/f/b", Small}}, {{"a", std::nullopt}}, {}, "s Z3000",
       zmodem::End::Finished, true, false, HostStop::None},
      {"a file it has whole", {{"/f/a", Small}}, {{"a", 3000u}}, {}, "Z3000", zmodem::End::Finished, true, false,
       HostStop::None},
      {"an unreadable file", {{"/f/a", Small, false}, {"/f/b", Small}}, {}, {}, "E Z3000", zmodem::End::Finished,
       false, false, HostStop::None},
      {"the line lost mid-file", ThreeFiles, {}, {Mishap::LineLost, "b", 50000}, "Z3000 L", zmodem::End::LineLost,
       false, true, HostStop::None},
      {"the host hangs up mid-file", ThreeFiles, {}, {Mishap::HangUp, "b", 50000}, "Z3000 L",
       zmodem::End::LineLost, false, true, HostStop::HangUp},
      {"the host stops it mid-file", ThreeFiles, {}, {Mishap::Cancel, "b", 50000}, "Z3000 E",
       zmodem::End::Cancelled, false, false, HostStop::Cancel},
      {"a line that takes nothing more", ThreeFiles, {}, {Mishap::Stalled, "b", 50000}, "Z3000 L",
       zmodem::End::LineLost, false, true, HostStop::None},
      {"a line that takes bytes without showing room", ThreeFiles, {}, {Mishap::NoRoomShown, "b", 50000},
       "Z3000 Z409600 Z3000", zmodem::End::Finished, true, false, HostStop::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    const auto run = Send(c.Files, c.From, c.Befalls);
    EXPECT_EQ(Letters(run->Reports.Lines), c.Logged);
    EXPECT_EQ(run->Outcome.End, c.End);
    EXPECT_EQ(run->Outcome.AllDelivered, c.AllDelivered);
    EXPECT_EQ(run->Outcome.LineLost, c.LineLost);
    EXPECT_EQ(run->Outcome.Stopped, c.Stopped);
    // Each line names its file as listed, and never more bytes than reached the receiver.
    for (std::size_t i = 0; i < run->Reports.Lines.size(); ++i) {
      const queue::TransferLogLine& line = run->Reports.Lines[i];
      EXPECT_EQ(line.Rest, c.Files[i].Path + " -1");
      const std::string name = c.Files[i].Path.substr(3);
      EXPECT_LE(line.Bytes, run->Line->Received(name).size() + (line.Status == 'Z' ? c.Files[i].Data.size() : 0));
      if (line.Status == 'Z' && !c.From.contains(name)) {
        EXPECT_TRUE(run->Line->Received(name) == c.Files[i].Data);
      }
    }
  }
}

TEST(DszZmodemSessionTest, LogLinesAndMessagesSayWhatHappened) {
  const auto run = Send(
      {{"/f/a", Small, false}, {"/f/my file.zip", Big}, {"/f/had", Small}, {"/f/huge", "", true, 5ull << 30}},
      {{"had", 3000u}});
  ASSERT_EQ(run->Reports.Lines.size(), 4u);
  EXPECT_EQ(run->Reports.Lines[3].Status, queue::TransferError);
  // The lines read back as the door reads them.
  const std::vector<std::string> text = {queue::Format_Transfer_Log_Line(run->Reports.Lines[0]),
                                         queue::Format_Transfer_Log_Line(run->Reports.Lines[1])};
  const auto unopened = queue::Parse_Transfer_Log_Line(text[0]);
  const auto sent = queue::Parse_Transfer_Log_Line(text[1]);
  ASSERT_TRUE(unopened && sent) << text[0] << "\n" << text[1];
  EXPECT_EQ(std::make_tuple(unopened->Status, unopened->Bytes, unopened->Speed, unopened->Cps, unopened->Rest),
            std::make_tuple('E', 0ull, 19200u, 0u, std::string("/f/a -1")));
  EXPECT_EQ(std::make_tuple(sent->Status, sent->Bytes, sent->Speed, sent->Errors, sent->Rest),
            std::make_tuple('Z', 409600ull, 19200u, 0u, std::string("/f/my file.zip -1")));
  EXPECT_GT(sent->Cps, 0u);
  EXPECT_GT(sent->BlockSize, 0u);
  // Nothing of a file the receiver had whole went this time.
  EXPECT_EQ(run->Reports.Lines[2].Cps, 0u);
  const std::vector<std::string>& said = run->Reports.Messages;
  ASSERT_GE(said.size(), 4u) << testing::PrintToString(said);
  EXPECT_EQ(said[0], "dsz: cannot send /f/a: Permission denied") << testing::PrintToString(said);
  EXPECT_TRUE(said[1].starts_with("dsz: sent /f/my file.zip (409600 bytes, ")) << said[1];
  EXPECT_TRUE(said[2].starts_with("dsz: sent /f/had (3000 bytes, 0 cps")) << said[2];
  EXPECT_EQ(said[3], "dsz: cannot send /f/huge: it is 4 GiB or more, past ZMODEM's 32-bit offsets");
}

TEST(DszZmodemSessionTest, HostStopSendsTheCancelSequence) {
  const auto run = Send({{"/f/a", Big}}, {}, {Mishap::Cancel, "a", 20000});
  const std::string& sent = run->Line->Decoded();
  EXPECT_NE(sent.find(std::string(8, '\x18'), sent.size() - 40), std::string::npos);
}

// On a line that takes a few bytes at a time, what waited to go is given up for the cancel,
// but never half a telnet command: every 0xFF doubled is whole.
TEST(DszZmodemSessionTest, HostStopOnASlowLineCancelsNext) {
  for (const bool telnet : {false, true}) {
    for (const std::size_t at : {20000, 20003, 20005, 20010}) {
      SCOPED_TRACE(testing::Message() << telnet << " " << at);
      const auto run = Send({{"/f/ones", std::string(40000, '\xff')}}, {}, {Mishap::Cancel, "ones", at, 7}, telnet);
      EXPECT_EQ(Letters(run->Reports.Lines), "E");
      const std::string& sent = run->Line->Decoded();
      EXPECT_EQ(sent.substr(sent.size() - 20), std::string(10, '\x18') + std::string(10, '\b'));
      EXPECT_LE(run->Line->Raw_Since_Trouble(), 7u + 20u);
      EXPECT_FALSE(run->Line->Lone_Iac());
    }
  }
}

TEST(DszZmodemSessionTest, SilentReceiverIsGivenUp) {
  const auto run = Send({{"/f/a", Small}}, {}, {}, false, true);
  EXPECT_EQ(run->Outcome.End, zmodem::End::TimedOut);
  EXPECT_EQ(Letters(run->Reports.Lines), "");
  EXPECT_FALSE(run->Outcome.AllDelivered);
  EXPECT_EQ(run->Reports.Messages.back(), "dsz: the receiver stopped answering; the session was given up");
}

TEST(DszZmodemSessionTest, TelnetLineDoublesIacAndTakesCommandsOut) {
  const std::string ones(70000, '\xff');
  const auto run = Send({{"/f/ones", ones}, {"/f/a", Small}}, {}, {}, true);
  EXPECT_EQ(Letters(run->Reports.Lines), "Z70000 Z3000");
  EXPECT_EQ(run->Outcome.End, zmodem::End::Finished);
  // Every 0xFF of the sender's went out doubled and arrived as one; the caller's NOPs among
  // the headers did not hide them from the sender, and its DO TTYPE was refused.
  EXPECT_FALSE(run->Line->Lone_Iac());
  EXPECT_TRUE(run->Line->Received("ones") == ones);
  EXPECT_TRUE(run->Line->Received("a") == Small);
  const std::string wont = {static_cast<char>(platform::telnet::Iac), static_cast<char>(platform::telnet::Wont), 24};
  EXPECT_EQ(run->Line->Commands(), wont);
}

}  // namespace
}  // namespace dsz
