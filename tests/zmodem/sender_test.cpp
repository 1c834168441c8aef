/*
 * Drives the ZMODEM Sender through whole sessions with the test in the receiver's place. Line
 * joins the two sides: Give lets the sender write and decodes the bytes into frames, Answer
 * encodes a receiver's header and feeds it in, and Wait moves the clock, which never runs by
 * itself. File data comes from FakeFiles, whose bytes follow from their offsets, and Assembly puts
 * the received subpackets back in place for comparison with Content. A usual test calls Start,
 * answers the ZFILE with a ZRPOS, takes the data with Give, answers the ZEOF with ZRINIT and then
 * reads the outcome from Take_Settled.
 */
#include "zmodem/sender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/zmodem/wire_decoder.h"
#include "zmodem/frames.h"

namespace zmodem {
namespace {

using test::Frame;

// Files made up on the spot: each byte a function of its offset, so a file of gigabytes needs
// no memory. A read at FailAt or beyond fails.
struct FakeFile {
  std::string Name;
  std::uint64_t Size = 0;
  bool Opens = true;
  std::uint64_t FailAt = UINT64_MAX;
};

std::uint8_t Byte_At(std::uint64_t offset) {
  // The shift binds tighter than the xor. For offset 1 the shifted product is 324027, whose low
  // byte 187 xor 1 gives 186. As the value hangs on the offset, a block put in the wrong place
  // shows up against Content.
  return static_cast<std::uint8_t>((offset * 2654435761u) >> 13 ^ offset);
}

std::string Content(std::uint64_t from, std::uint64_t to) {
  std::string bytes;
  for (std::uint64_t i = from; i < to; ++i) bytes += static_cast<char>(Byte_At(i));
  return bytes;
}

class FakeFiles : public FileReader {
 public:
  explicit FakeFiles(std::vector<FakeFile> files) : Files_(std::move(files)) {}
  std::optional<FileInfo> Open(std::size_t index) override {
    // Open_ is set even when the open fails. Read has no index of its own and serves whichever
    // file was opened last.
    Open_ = index;
    if (!Files_[index].Opens) return std::nullopt;
    return FileInfo{Files_[index].Name, Files_[index].Size, 0x5F5E1000, 0100644};
  }
  std::int64_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override {
    const FakeFile& file = Files_[Open_];
    // The whole request fails if it reaches past FailAt, with no partial result: with FailAt
    // 70000, 1024 bytes at 69632 fail.
    if (offset + size > file.FailAt) return -1;
    // A request over the end of the file comes back short, 904 bytes for 1024 asked at 4096 of
    // 5000, and 0 at or past the end.
    const std::uint64_t end = std::min<std::uint64_t>(file.Size, offset + size);
    for (std::uint64_t i = offset; i < end; ++i) data[i - offset] = Byte_At(i);
    return static_cast<std::int64_t>(end > offset ? end - offset : 0);
  }

 private:
  std::vector<FakeFile> Files_;
  std::size_t Open_ = 0;
};

// A receiver with these flags and no buffer size gets an unbroken stream with CRC-32; the tests
// that want the sender to wait or to use CRC-16 leave a flag out or name a buffer.
constexpr std::uint8_t FullDuplex = Canfdx | Canovio | Canfc32;

// A sender and the receiver's side of the line: the test plays the receiver.
class Line {
 public:
  explicit Line(std::vector<FakeFile> files, Options options = {})
      : Files_(files), Sender_(files.size(), Files_, options, Now) {}

  // What the sender gives now, decoded.
  std::vector<Frame> Give(std::size_t wanted = 1 << 22) {
    std::string out;
    // The default of 4 MiB lies far above the 256 KiB window, so without an argument it is the
    // sender, not this limit, that ends the output.
    Sender_.Give(out, wanted, Now);
    Wire += out;
    return Decoder_.Feed(out);
  }
  // Pass resync as false for a ZRPOS that the sender should ignore; the decoder then goes on
  // reading the running stream.
  void Answer(std::uint8_t type, const HeaderBytes& bytes = {}, bool resync = true) {
    // A receiver asking to go back drops what comes until the next ZDATA header.
    if (type == Zrpos && resync) Decoder_.Resync();
    std::string header;
    Receiver_.Hex_Header(header, type, bytes);
    Take(header);
  }
  void Answer_At(std::uint8_t type, std::uint32_t position, bool resync = true) {
    Answer(type, Position_Bytes(position), resync);
  }
  void Init(std::uint8_t flags = FullDuplex, std::uint16_t buffer = 0) {
    // The buffer length goes low byte first in bytes 0 and 1 and the flags in byte 3, so 2048
    // becomes 0x00 0x08. Length 0 sets no limit of its own.
    Answer(Zrinit, {static_cast<std::uint8_t>(buffer), static_cast<std::uint8_t>(buffer >> 8), 0, flags});
  }
  void Take(const std::string& bytes) {
    Sender_.Take({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, Now);
  }
  // Lets the clock run to the sender's deadline.
  void Wait() {
    // A failed ASSERT leaves only this function, and the calling test goes on.
    ASSERT_TRUE(Sender_.Deadline());
    Now = *Sender_.Deadline();
    Sender_.Take({}, Now);
  }
  // Past the start: ZRQINIT given, ZRINIT answered, the first ZFILE given.
  std::vector<Frame> Start(std::uint8_t flags = FullDuplex, std::uint16_t buffer = 0) {
    // The opening frames are dropped here. With Escctl the next Give would bring ZSINIT and not
    // ZFILE, so that test does these steps itself.
    Give();
    Init(flags, buffer);
    return Give();
  }

  Sender& Zmodem() { return Sender_; }
  // In milliseconds, and declared ahead of Sender_, as is Files_, because members are built in
  // this order and Sender_ is built from both.
  std::uint64_t Now = 1000;
  std::string Wire;

 private:
  FakeFiles Files_;
  Sender Sender_;
  FrameWriter Receiver_;
  test::WireDecoder Decoder_;
};

std::vector<std::uint8_t> Types(const std::vector<Frame>& frames) {
  std::vector<std::uint8_t> types;
  for (const Frame& frame : frames) {
    if (frame.What == Frame::Header) types.push_back(frame.Type);
  }
  return types;
}

std::string Last_Bytes(const std::vector<Frame>& frames) { return frames.empty() ? "" : frames.back().Data; }

// The result points into frames, so a call on a temporary vector is good only within the same
// expression. Null means no such header came.
const Frame* Find_Header(const std::vector<Frame>& frames, std::uint8_t type) {
  for (const Frame& frame : frames) {
    if (frame.What == Frame::Header && frame.Type == type) return &frame;
  }
  return nullptr;
}

// The file as the receiver would put it together from ZDATA frames and their subpackets.
struct Assembly {
  // Keyed by file offset, so data sent again after a ZRPOS replaces the earlier copy and does not
  // lengthen the file.
  std::map<std::uint64_t, char> Bytes;
  // Offset just past the last byte received, which the tests send back as the position of a ZACK.
  std::uint64_t At = 0;
  std::vector<std::size_t> Lengths;
  std::vector<char> Ends;
  void Add(const std::vector<Frame>& frames) {
    for (const Frame& frame : frames) {
      EXPECT_TRUE(frame.What == Frame::Raw || frame.CrcGood);
      if (frame.What == Frame::Header && frame.Type == Zdata) At = frame.Position();
      if (frame.What != Frame::Subpacket) continue;
      for (const char c : frame.Data) Bytes[At++] = c;
      Lengths.push_back(frame.Data.size());
      Ends.push_back(frame.End);
    }
  }
  std::string Text(std::uint64_t from, std::uint64_t to) const {
    std::string text;
    for (std::uint64_t i = from; i < to; ++i) {
      const auto it = Bytes.find(i);
      text += it == Bytes.end() ? '?' : it->second;
    }
    return text;
  }
};

TEST(ZmodemSender, PlainSessionOfTwoFiles) {
  Line line({{"first.bin", 5000}, {"second.txt", 10}});
  auto frames = line.Give();
  ASSERT_GE(frames.size(), 2u);
  EXPECT_EQ(frames[0].Data, "rz\r");
  EXPECT_EQ(frames[1].Type, Zrqinit);
  EXPECT_EQ(frames[1].Form, 'B');
  EXPECT_FALSE(line.Zmodem().Has_Output());
  line.Init();

  frames = line.Give();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Form, 'C');
  EXPECT_EQ(frames[0].Type, Zfile);
  EXPECT_EQ(frames[0].Bytes[Zf0], Zcbin);
  // After the name come the size, the time and mode in octal, a zero and what is left to send: 2
  // files and 5000 + 10 bytes. The length 43 is given because of the zero bytes inside, and the
  // literal is split so that \0 does not run on into the digits of the size.
  EXPECT_EQ(frames[1].Data, std::string("first.bin\0" "5000 13727410000 100644 0 2 5010\0", 43));
  EXPECT_EQ(frames[1].End, 'k');

  line.Answer_At(Zrpos, 0);
  Assembly file;
  frames = line.Give();
  file.Add(frames);
  EXPECT_EQ(Types(frames), (std::vector<std::uint8_t>{Zdata, Zeof}));
  EXPECT_TRUE(file.Text(0, 5000) == Content(0, 5000));
  // Four full blocks make 4096, which leaves 904; the last one ends with ZCRCE, h, because ZEOF
  // follows with no ZACK between.
  EXPECT_EQ(file.Lengths, (std::vector<std::size_t>{1024, 1024, 1024, 1024, 904}));
  EXPECT_EQ(file.Ends.back(), 'h');
  EXPECT_EQ(Find_Header(frames, Zeof)->Position(), 5000u);
  EXPECT_TRUE(line.Zmodem().Take_Settled().empty()) << "settled before the receiver's answer";

  // The clock has stood at 1000 until now, so these 40 are the whole time reported for the file.
  line.Now += 40;
  line.Answer(Zrinit, {0, 0, 0, FullDuplex});
  auto settled = line.Zmodem().Take_Settled();
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].File, 0u);
  EXPECT_EQ(settled[0].How, Result::Sent);
  EXPECT_EQ(settled[0].Bytes, 5000u);
  EXPECT_EQ(settled[0].Errors, 0u);
  EXPECT_EQ(settled[0].BlockSize, 1024u);
  EXPECT_EQ(settled[0].Milliseconds, 40u);

  frames = line.Give();
  EXPECT_EQ(frames.at(1).Data.substr(0, 14), std::string("second.txt\0" "10 ", 14));
  line.Answer_At(Zrpos, 0);
  line.Give();
  line.Answer(Zrinit, {0, 0, 0, FullDuplex});
  EXPECT_EQ(line.Zmodem().Take_Settled().at(0).How, Result::Sent);

  frames = line.Give();
  EXPECT_EQ(Types(frames), std::vector<std::uint8_t>{Zfin});
  EXPECT_EQ(line.Zmodem().Ended(), End::Running);
  // Answering ZFIN is not the end: the closing OO has still to be handed out, and Ended changes
  // with that Give.
  line.Answer(Zfin);
  EXPECT_EQ(line.Zmodem().Ended(), End::Running) << "ended before OO was given";
  frames = line.Give();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].Data, "OO");
  EXPECT_EQ(line.Zmodem().Ended(), End::Finished);
  EXPECT_FALSE(line.Zmodem().Deadline());
}

TEST(ZmodemSender, SkippedUnreadableAndTooLargeFilesGoOnToTheNext) {
  // The second file cannot be opened and the third, at 4 GiB, is one byte more than a 32-bit
  // position can hold.
  Line line({{"skip.me", 100}, {"gone", 1, false}, {"huge", 0x100000000ull}, {"last", 3}});
  auto frames = line.Start();
  line.Answer(Zskip);
  auto settled = line.Zmodem().Take_Settled();
  // One ZSKIP settles three files: the sender passes over the two bad ones in the same step,
  // without an offer to the receiver.
  ASSERT_EQ(settled.size(), 3u);
  EXPECT_EQ(settled[0].How, Result::Skipped);
  for (int i : {1, 2}) {
    EXPECT_EQ(settled[i].File, static_cast<std::size_t>(i));
    EXPECT_EQ(settled[i].How, Result::Error);
    EXPECT_EQ(settled[i].Bytes, 0u);
  }
  frames = line.Give();
  EXPECT_EQ(frames.at(1).Data.substr(0, 5), std::string("last\0", 5));
}

TEST(ZmodemSender, ZrposMidFileGoesBackAndShrinksTheBlock) {
  Line line({{"noisy", 1 << 20}});
  line.Start();
  line.Answer_At(Zrpos, 0);
  Assembly file;
  file.Add(line.Give(12000));
  // The sender is well past 3072 by now. An error there halves the block from 1024 to 512.
  line.Answer_At(Zrpos, 3072);
  auto frames = line.Give(6000);
  // Back at the place asked, with one subpacket that waits for its ZACK: a receiver reading
  // through what was on the line before finds the new header close behind it.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Type, Zdata);
  EXPECT_EQ(frames[0].Position(), 3072u);
  EXPECT_EQ(frames[1].Data.size(), 512u);
  EXPECT_EQ(frames[1].End, static_cast<char>(Zcrcw));
  EXPECT_TRUE(line.Give().empty());
  file.Add(frames);

  // Asked for the same place again before that ZACK: the same error, so the same header and
  // subpacket go again, no shorter and not counted twice.
  line.Answer_At(Zrpos, 3072);
  frames = line.Give();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].Position(), 3072u);
  EXPECT_EQ(frames[1].Data.size(), 512u);
  file.Add(frames);

  // Confirmed: the stream goes on. A later error at the same place is a new one.
  line.Answer_At(Zack, 3072 + 512);
  frames = line.Give(4000);
  // The ZCRCW closed the frame, so the data goes on under a new ZDATA header, at 3072 + 512 =
  // 3584.
  EXPECT_EQ(frames.at(0).Type, Zdata);
  EXPECT_EQ(frames[0].Position(), 3072u + 512);
  EXPECT_EQ(frames.at(1).End, static_cast<char>(Zcrcg));
  file.Add(frames);
  // The ZACK in between makes this the second error, and the block is halved again, to 256.
  line.Answer_At(Zrpos, 3072);
  frames = line.Give();
  EXPECT_EQ(frames.at(1).Data.size(), 256u);
  file.Add(frames);

  while (Types(frames).empty() || Types(frames).back() != Zeof) {
    // Each round confirms all that came, which opens the window again. Without these ZACKs the
    // stream would stop at its window and ZEOF never come.
    line.Answer_At(Zack, static_cast<std::uint32_t>(file.At));
    frames = line.Give();
    file.Add(frames);
  }
  EXPECT_TRUE(file.Text(0, 1 << 20) == Content(0, 1 << 20));
  line.Answer(Zrinit);
  const auto settled = line.Zmodem().Take_Settled();
  EXPECT_EQ(settled.at(0).How, Result::Sent);
  // Three ZRPOS went back, but the repeat before the ZACK is not counted.
  EXPECT_EQ(settled[0].Errors, 2u);
  // Enough confirmed past the errors earned the block back.
  EXPECT_EQ(settled[0].BlockSize, 1024u);
}

TEST(ZmodemSender, TooManyZrposAtOnePlaceGiveUp) {
  Options options;
  options.Retries = 3;
  Line line({{"bad.spot", 9000}}, options);
  line.Start();
  line.Answer_At(Zrpos, 0);
  line.Give();
  // Each time the first subpacket from 2048 is confirmed, and the next fails again.
  std::vector<Frame> frames;
  for (int round = 0; round < 10 && line.Zmodem().Ended() == End::Running; ++round) {
    line.Answer_At(Zrpos, 2048);
    frames = line.Give();
    // Two frames are a ZDATA header and its waiting subpacket. When the sender gives up there is
    // only the cancel sequence, and nothing to confirm.
    if (frames.size() == 2) {
      line.Answer_At(Zack, static_cast<std::uint32_t>(2048 + frames[1].Data.size()));
      line.Give();
    }
  }
  EXPECT_EQ(Last_Bytes(frames), std::string(10, '\x18') + std::string(10, '\b'));
  EXPECT_EQ(line.Zmodem().Ended(), End::TimedOut);
  const auto settled = line.Zmodem().Take_Settled();
  EXPECT_EQ(settled.at(0).How, Result::Error);
  // Only one subpacket past 2048 is confirmed in each round, of 512 bytes at most, so the total
  // stays short of 3072.
  EXPECT_GE(settled[0].Bytes, 2048u);
  EXPECT_LT(settled[0].Bytes, 3072u);
}

// Here no ZACK ever comes between the ZRPOS headers, so they look like one error repeated, and the
// repeats must still run out.
TEST(ZmodemSender, AReceiverThatOnlyEverAsksForOnePlaceIsGivenUp) {
  Options options;
  options.Retries = 2;
  Line line({{"stuck", 9000}}, options);
  line.Start();
  line.Answer_At(Zrpos, 0);
  line.Give();
  line.Answer_At(Zrpos, 1024);
  int rounds = 0;
  while (line.Zmodem().Ended() == End::Running && rounds < 100) {
    line.Give();
    line.Answer_At(Zrpos, 1024);
    ++rounds;
  }
  line.Give();
  EXPECT_EQ(line.Zmodem().Ended(), End::TimedOut);
  EXPECT_LT(rounds, 100);
  EXPECT_EQ(line.Zmodem().Take_Settled().at(0).How, Result::Error);
}

TEST(ZmodemSender, ResumesAtTheReceiversOffset) {
  Line line({{"part", 10000}});
  line.Start();
  line.Answer_At(Zrpos, 7000);
  Assembly file;
  const auto frames = line.Give();
  file.Add(frames);
  EXPECT_EQ(frames.at(0).Position(), 7000u);
  EXPECT_EQ(file.Bytes.size(), 3000u);
  EXPECT_TRUE(file.Text(7000, 10000) == Content(7000, 10000));
  line.Answer(Zrinit);
  const auto settled = line.Zmodem().Take_Settled();
  // The 7000 bytes the receiver already held count as sent, and the first ZRPOS is no error.
  EXPECT_EQ(settled.at(0).Bytes, 10000u);
  EXPECT_EQ(settled[0].Errors, 0u);

  // A receiver that holds the whole file already is told its end at once.
  Line whole({{"whole", 500}});
  whole.Start();
  whole.Answer_At(Zrpos, 500);
  EXPECT_EQ(Types(whole.Give()), std::vector<std::uint8_t>{Zeof});
}

TEST(ZmodemSender, AnswersZcrcWithTheCrcOfTheFilesStart) {
  for (const std::uint32_t length : {1000u, 0u, 99999u}) {
    Line line({{"check", 70000}});
    line.Start();
    line.Answer_At(Zcrc, length);
    const auto frames = line.Give();
    ASSERT_EQ(Types(frames), std::vector<std::uint8_t>{Zcrc});
    // 0 asks for the whole file, and a length beyond the end, 99999 of 70000, is cut to it.
    const std::uint64_t covered = length == 0 || length > 70000 ? 70000 : length;
    EXPECT_EQ(frames[0].Position(), test::Slow_Crc32(Content(0, covered))) << length;
    line.Answer_At(Zrpos, 0);
    EXPECT_EQ(line.Give().at(0).Type, Zdata);
  }
  // A large file's CRC is worked out over several Gives, the sender never stuck in one.
  Line large({{"large", 10 << 20}});
  large.Start();
  large.Answer_At(Zcrc, 0);
  int gives = 0;
  std::vector<Frame> frames;
  // An empty Give with Has_Output still true means that the CRC is not finished, so the caller
  // must keep asking.
  while (frames.empty() && large.Zmodem().Has_Output()) {
    frames = large.Give();
    ++gives;
  }
  EXPECT_GT(gives, 1);
  ASSERT_EQ(Types(frames), std::vector<std::uint8_t>{Zcrc});
  EXPECT_EQ(frames[0].Position(), test::Slow_Crc32(Content(0, 10 << 20)));
}

TEST(ZmodemSender, ReceiversThatCannotTakeAStreamGetZcrcwAndAreWaitedFor) {
  struct Case {
    std::uint8_t Flags;
    std::uint16_t Buffer;
    std::size_t Frame;  // bytes sent before the sender waits
    std::size_t Block;
  };
  // The last case's file ends with a frame: its ZEOF follows the last ZACK.
  for (const Case& c : {Case{FullDuplex, 2048, 2048, 1024}, Case{Canfdx | Canfc32, 0, 1024, 1024},
                        Case{FullDuplex, 300, 300, 300}, Case{FullDuplex, 1000, 1000, 1000}}) {
    // A 2048 buffer holds two blocks before the wait, 300 cuts the block itself, and without
    // Canovio each 1024-byte block waits.
    Line line({{"slow", 5000}});
    line.Start(c.Flags, c.Buffer);
    line.Answer_At(Zrpos, 0);
    Assembly file;
    for (;;) {
      const auto frames = line.Give();
      file.Add(frames);
      const auto types = Types(frames);
      ASSERT_FALSE(types.empty());
      // A last short frame needs no ZACK: with 2048, the 904 bytes after 4096 come with their ZEOF
      // in one Give. With 1000 the fifth frame ends the file and ZEOF comes alone in the next
      // round.
      if (types.back() == Zeof) break;
      EXPECT_EQ(frames[0].Type, Zdata);
      EXPECT_EQ(frames[0].Position() + c.Frame, file.At);
      EXPECT_EQ(file.Ends.back(), 'k');
      EXPECT_FALSE(line.Zmodem().Has_Output()) << "went on before the receiver's ZACK";
      EXPECT_TRUE(line.Zmodem().Deadline());
      line.Answer_At(Zack, static_cast<std::uint32_t>(file.At));
    }
    for (const std::size_t length : file.Lengths) EXPECT_LE(length, c.Block);
    EXPECT_TRUE(file.Text(0, 5000) == Content(0, 5000)) << int(c.Flags) << " " << c.Buffer;
  }
}

// A ZACK for an earlier subpacket while the sender waits for a later one is no answer to it:
// the wait goes on with a deadline, so that a lost ZACK cannot hold the session for ever.
TEST(ZmodemSender, AStaleZackLeavesTheWaitWithADeadline) {
  Line line({{"slow", 5000}});
  line.Start(FullDuplex, 2048);
  line.Answer_At(Zrpos, 0);
  line.Give();
  line.Answer_At(Zack, 0);
  EXPECT_FALSE(line.Zmodem().Has_Output());
  ASSERT_TRUE(line.Zmodem().Deadline());

  Line stream({{"stream", 1 << 20}});
  stream.Start();
  stream.Answer_At(Zrpos, 0);
  stream.Give();
  stream.Wait();
  EXPECT_EQ(stream.Give().at(0).End, 'k');  // the empty ZCRCW that asks where it stands
  stream.Answer_At(Zack, 32 * 1024);         // a ZCRCQ's answer, still on its way
  ASSERT_TRUE(stream.Zmodem().Deadline());
  // The 32 KiB now confirmed are not the place asked about, so the second timeout starts again
  // from there.
  stream.Wait();
  const auto frames = stream.Give(100);
  EXPECT_EQ(frames.at(0).Type, Zdata);
  EXPECT_EQ(frames[0].Position(), 32u * 1024);
}

TEST(ZmodemSender, StreamsNoFurtherThanItsWindowUntilAcknowledged) {
  Line line({{"stream", 1 << 20}});
  line.Start();
  line.Answer_At(Zrpos, 0);
  Assembly file;
  file.Add(line.Give());
  EXPECT_EQ(file.At, 256u * 1024);
  EXPECT_FALSE(line.Zmodem().Has_Output());
  // One ZCRCQ, j, for each 32 KiB makes 256 / 32 = 8 in a full window.
  EXPECT_EQ(std::count(file.Ends.begin(), file.Ends.end(), 'j'), 8);
  line.Answer_At(Zack, 32 * 1024);
  file.Add(line.Give());
  EXPECT_EQ(file.At, 288u * 1024);
  // No word from the receiver: after the timeout an empty ZCRCW asks where it stands.
  line.Wait();
  auto frames = line.Give();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].End, 'k');
  EXPECT_EQ(frames[0].Data, "");
  line.Answer_At(Zack, 288 * 1024);
  frames = line.Give();
  EXPECT_EQ(frames.at(0).Type, Zdata);
  EXPECT_EQ(frames[0].Position(), 288u * 1024);
  // Then nothing at all: again from what it confirmed.
  line.Wait();
  // This is the empty ZCRCW again; only when that too goes unanswered does the sender go back.
  line.Give();
  line.Wait();
  frames = line.Give(100);
  EXPECT_EQ(frames.at(0).Type, Zdata);
  EXPECT_EQ(frames[0].Position(), 288u * 1024);
}

TEST(ZmodemSender, CrcSixteenReceiverGetsCrcSixteenFrames) {
  Line line({{"old", 3000}});
  const auto offer = line.Start(Canfdx | Canovio);
  EXPECT_EQ(offer.at(0).Form, 'A');
  EXPECT_EQ(offer.at(1).Form, 'A');
  line.Answer_At(Zrpos, 0);
  const auto frames = line.Give();
  Assembly file;
  file.Add(frames);  // checks every CRC
  for (const Frame& frame : frames) {
    if (frame.What != Frame::Raw) {
      EXPECT_EQ(frame.Form, 'A');
    }
  }
  EXPECT_TRUE(file.Text(0, 3000) == Content(0, 3000));
}

TEST(ZmodemSender, EscapesEveryControlCharacterWhenAsked) {
  for (const bool receiverAsks : {true, false}) {
    Options options;
    options.EscapeControls = !receiverAsks;
    Line line({{"ctl", 4096}}, options);
    line.Give();
    // Either side can ask for it: the receiver through Escctl in its ZRINIT, or the sender's own
    // options. ZSINIT goes out in both cases.
    line.Init(receiverAsks ? FullDuplex | Escctl : FullDuplex);
    auto frames = line.Give();
    ASSERT_EQ(Types(frames), std::vector<std::uint8_t>{Zsinit});
    EXPECT_EQ(frames[0].Bytes[Zf0], Tescctl);
    EXPECT_EQ(frames[1].Data, std::string(1, '\0'));
    EXPECT_FALSE(line.Zmodem().Has_Output()) << "offered a file before ZSINIT was acknowledged";
    line.Answer(Zack);
    frames = line.Give();
    line.Answer_At(Zrpos, 0);
    const auto data = line.Give();
    frames.insert(frames.end(), data.begin(), data.end());
    Assembly file;
    file.Add(data);
    EXPECT_TRUE(file.Text(0, 4096) == Content(0, 4096));
    for (const Frame& frame : frames) {
      // Hex headers end in CR, LF and XON in the clear, so they are left out of the check.
      if (frame.What == Frame::Raw || frame.Form == 'B') continue;
      // Past the lead-in, nothing but ZDLE and the XON after a ZCRCW is a control byte.
      const std::string body = frame.What == Frame::Header ? frame.Wire.substr(3) : frame.Wire;
      for (std::size_t i = 0; i < body.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(body[i]);
        if (byte == 0x18 || (byte == 0x11 && i + 1 == body.size() && frame.End == 'k')) continue;
        EXPECT_NE(byte & 0x60, 0) << "byte " << int(byte) << " unescaped";
      }
    }
  }
}

TEST(ZmodemSender, ReceiverThatAnswersTheStartTwiceLosesNothing) {
  Line line({{"one", 3000}, {"two", 2000}});
  line.Give();
  line.Init();
  line.Init();  // the answer to "rz\r" and to ZRQINIT
  auto frames = line.Give();
  EXPECT_EQ(Types(frames), (std::vector<std::uint8_t>{Zfile, Zfile}));
  line.Answer_At(Zrpos, 0);
  Assembly file;
  file.Add(line.Give(1500));
  line.Answer_At(Zrpos, 0, false);  // its answer to the second ZFILE
  file.Add(line.Give());
  // 1024 + 1024 + 952 make the 3000 bytes; a restart would add more.
  EXPECT_EQ(file.Ends.size(), 3u) << "the stream was broken off";
  EXPECT_TRUE(file.Text(0, 3000) == Content(0, 3000));
  line.Answer(Zrinit);
  const auto settled = line.Zmodem().Take_Settled();
  EXPECT_EQ(settled.at(0).How, Result::Sent);
  EXPECT_EQ(settled[0].Errors, 0u);
  EXPECT_EQ(Types(line.Give()), std::vector<std::uint8_t>{Zfile});
}

TEST(ZmodemSender, ReceiversAbortAndRefusals) {
  // Five CANs mid-file: the file is an error with what was confirmed, and nothing more is said.
  Line cans({{"a", 50000}, {"b", 10}});
  cans.Start();
  cans.Answer_At(Zrpos, 0);
  cans.Give(9000);
  cans.Answer_At(Zack, 4096);
  cans.Take("\x18\x18\x18\x18\x18\x08\x08\x08");
  EXPECT_EQ(cans.Zmodem().Ended(), End::Cancelled);
  EXPECT_FALSE(cans.Zmodem().Has_Output());
  auto settled = cans.Zmodem().Take_Settled();
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].How, Result::Error);
  EXPECT_EQ(settled[0].Bytes, 4096u);

  for (const std::uint8_t refusal : {Zabort, Zferr, Zcan}) {
    Line line({{"a", 100}, {"b", 10}});
    line.Start();
    line.Answer(refusal);
    settled = line.Zmodem().Take_Settled();
    // Only the offered file is settled; b is never offered, and after an orderly ZFIN and OO the
    // session still ends as Cancelled.
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].How, Result::Error);
    EXPECT_EQ(Types(line.Give()), std::vector<std::uint8_t>{Zfin});
    line.Answer(Zfin);
    EXPECT_EQ(line.Give().at(0).Data, "OO");
    EXPECT_EQ(line.Zmodem().Ended(), End::Cancelled);
  }
}

TEST(ZmodemSender, TimeoutsResendAndThenGiveUp) {
  Options options;
  options.TimeoutMs = 500;
  options.Retries = 2;
  Line line({{"a", 10}}, options);
  line.Give();
  // The clock starts at 1000 and the timeout is 500, so the deadline is 1500. Retries of 2 allow
  // two resends, and the third timeout gives up.
  EXPECT_EQ(line.Zmodem().Deadline(), 1500u);
  for (int i = 0; i < 2; ++i) {
    line.Wait();
    EXPECT_EQ(Types(line.Give()), std::vector<std::uint8_t>{Zrqinit});
  }
  line.Wait();
  EXPECT_EQ(Last_Bytes(line.Give()), std::string(10, '\x18') + std::string(10, '\b'));
  EXPECT_EQ(line.Zmodem().Ended(), End::TimedOut);

  // ZEOF unanswered is sent again; a ZFIN never answered ends the session all the same.
  Line quiet({{"a", 10}}, options);
  quiet.Start();
  quiet.Answer_At(Zrpos, 0);
  quiet.Give();
  quiet.Wait();
  EXPECT_EQ(Types(quiet.Give()), std::vector<std::uint8_t>{Zeof});
  quiet.Answer(Zrinit);
  EXPECT_EQ(quiet.Zmodem().Take_Settled().at(0).How, Result::Sent);
  quiet.Give();
  for (int i = 0; i < 2; ++i) {
    quiet.Wait();
    EXPECT_EQ(Types(quiet.Give()), std::vector<std::uint8_t>{Zfin});
  }
  // The file was settled by the ZRINIT, so a lost ZFIN costs nothing and the end is Finished, not
  // TimedOut.
  quiet.Wait();
  EXPECT_EQ(quiet.Zmodem().Ended(), End::Finished);
}

TEST(ZmodemSender, ZrposBeyondTheFileIsFaulty) {
  Options options;
  options.Retries = 2;
  Line once({{"a", 100}}, options);
  once.Start();
  once.Answer_At(Zrpos, 101);
  EXPECT_EQ(Types(once.Give()), std::vector<std::uint8_t>{Zfile});
  once.Answer_At(Zrpos, 100);
  EXPECT_EQ(Types(once.Give()), std::vector<std::uint8_t>{Zeof});

  Line always({{"a", 100}}, options);
  always.Start();
  // Retries of 2 allow two faulty answers, and the third settles the file. The Give below lets the
  // cancel sequence out before the end is checked.
  for (int i = 0; i < 3; ++i) always.Answer_At(Zrpos, 0xFFFFFFFF);
  EXPECT_EQ(always.Zmodem().Take_Settled().at(0).How, Result::Error);
  always.Give();
  EXPECT_EQ(always.Zmodem().Ended(), End::TimedOut);
}

TEST(ZmodemSender, LineLostMidFileKeepsWhatWasConfirmed) {
  Line line({{"a", 100000}, {"b", 5}});
  line.Start();
  line.Answer_At(Zrpos, 1000);
  line.Give(20000);
  // 1000 + 8 x 1024 = 9192: positions count from the start of the file, not from where the
  // transfer began.
  line.Answer_At(Zack, 9192);
  line.Zmodem().Line_Lost(line.Now);
  EXPECT_EQ(line.Zmodem().Ended(), End::LineLost);
  EXPECT_FALSE(line.Zmodem().Has_Output());
  EXPECT_FALSE(line.Zmodem().Deadline());
  const auto settled = line.Zmodem().Take_Settled();
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].How, Result::LineLost);
  EXPECT_EQ(settled[0].Bytes, 9192u);
  line.Zmodem().Cancel(line.Now);
  EXPECT_TRUE(line.Zmodem().Take_Settled().empty());
}

TEST(ZmodemSender, CancelAndReadFailureSendTheCancelSequence) {
  const std::string cancel = std::string(10, '\x18') + std::string(10, '\b');
  Line cancelled({{"a", 100000}});
  cancelled.Start();
  cancelled.Answer_At(Zrpos, 0);
  cancelled.Give(5000);
  cancelled.Zmodem().Cancel(cancelled.Now);
  // Cancel only queues the sequence; the session ends when a Give has handed it out.
  EXPECT_EQ(cancelled.Zmodem().Ended(), End::Running);
  EXPECT_EQ(Last_Bytes(cancelled.Give()), cancel);
  EXPECT_EQ(cancelled.Zmodem().Ended(), End::Cancelled);
  EXPECT_EQ(cancelled.Zmodem().Take_Settled().at(0).How, Result::Error);

  Line failing({{"a", 200000, true, 70000}, {"b", 10}});
  failing.Start();
  failing.Answer_At(Zrpos, 0);
  // 60000 stays short of 70000, where reads begin to fail; the next Give runs into that and sends
  // the cancel sequence.
  failing.Give(60000);
  failing.Answer_At(Zack, 32768);
  EXPECT_EQ(Last_Bytes(failing.Give()), cancel);
  EXPECT_EQ(failing.Zmodem().Ended(), End::Cancelled);
  const auto settled = failing.Zmodem().Take_Settled();
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].How, Result::Error);
  EXPECT_EQ(settled[0].Bytes, 32768u);
}

TEST(ZmodemSender, ZeroByteFileGoesAsZfileAndZeof) {
  Line line({{"empty", 0}});
  EXPECT_EQ(line.Start().at(1).Data, std::string("empty\0" "0 13727410000 100644 0 1 0\0", 33));
  line.Answer_At(Zrpos, 0);
  const auto frames = line.Give();
  // With no bytes to send there is no ZDATA at all, just ZEOF at 0.
  ASSERT_EQ(Types(frames), std::vector<std::uint8_t>{Zeof});
  EXPECT_EQ(frames[0].Position(), 0u);
  line.Answer(Zrinit);
  const auto settled = line.Zmodem().Take_Settled();
  EXPECT_EQ(settled.at(0).How, Result::Sent);
  EXPECT_EQ(settled[0].Bytes, 0u);
}

TEST(ZmodemSender, FilesPastTwoGigabytesUseUnsignedOffsets) {
  const std::uint64_t size = 3ull << 30;
  Line line({{"big", size}});
  EXPECT_EQ(line.Start().at(1).Data.substr(0, 15), std::string("big\0" "3221225472 ", 15));
  // 3221225472 - 3000 = 3221222472 has the top bit set, so a signed 32-bit position would turn
  // negative.
  const std::uint32_t from = static_cast<std::uint32_t>(size - 3000);
  line.Answer_At(Zrpos, from);
  const auto frames = line.Give();
  Assembly file;
  file.Add(frames);
  EXPECT_EQ(frames.at(0).Position(), from);
  EXPECT_TRUE(file.Text(from, size) == Content(from, size));
  EXPECT_EQ(Find_Header(frames, Zeof)->Position(), size);
  line.Answer_At(Zrpos, from + 1024);  // a ZRPOS after ZEOF still goes back
  const auto again = line.Give();
  ASSERT_EQ(again.size(), 2u);
  EXPECT_EQ(again[0].Position(), from + 1024);
  line.Answer_At(Zack, static_cast<std::uint32_t>(from + 1024 + again[1].Data.size()));
  EXPECT_EQ(Find_Header(line.Give(), Zeof)->Position(), size);
  line.Answer(Zrinit);
  EXPECT_EQ(line.Zmodem().Take_Settled().at(0).Bytes, size);
}

TEST(ZmodemSender, SubpacketLengthFollowsTheLineSpeed) {
  struct Case {
    std::uint32_t Speed;
    std::size_t Length;
  };
  for (const Case& c : {Case{300, 128}, Case{1200, 256}, Case{2400, 512}, Case{9600, 1024}, Case{0, 1024}}) {
    Options options;
    options.LineSpeed = c.Speed;
    Line line({{"a", 5000}}, options);
    line.Start();
    line.Answer_At(Zrpos, 0);
    // Give treats the amount as a point to stop at, not a ceiling: asked for 1 byte it still
    // brings a whole header and subpacket. Speed 0 gets the full 1024.
    EXPECT_EQ(line.Give(1).at(1).Data.size(), c.Length) << c.Speed;
  }
}

TEST(ZmodemSender, AnswersAChallengeWithItsValue) {
  Line line({{"a", 1}});
  line.Give();
  line.Answer(Zchallenge, {1, 2, 3, 4});
  const auto frames = line.Give();
  ASSERT_EQ(Types(frames), std::vector<std::uint8_t>{Zack});
  // ZACK carries the same four bytes back, read here low byte first. No ZRINIT has come yet, so a
  // challenge is answered at the very start.
  EXPECT_EQ(frames[0].Position(), 0x04030201u);
}

}  // namespace
}  // namespace zmodem
