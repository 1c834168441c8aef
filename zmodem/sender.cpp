#include "zmodem/sender.h"

#include <algorithm>
#include <charconv>

#include "zmodem/crc.h"
#include "zmodem/frames.h"
#include "zmodem/header_reader.h"

namespace zmodem {

namespace {

// What the receiver may be told in a ZMODEM offset.
constexpr std::uint64_t LargestSize = 0xFFFFFFFFu;
constexpr std::uint32_t SmallestBlock = 32;
constexpr std::uint32_t LargestBlock = 1024;
// Data subpackets in flight at most, and how many subpackets the receiver confirms after an
// error shrank the block before it is doubled again. The window is wide enough that a
// socket's acknowledgements never hold the stream up, and narrow enough that a receiver
// reading through it as garbage after an error finds the new header before it gives up.
constexpr std::uint32_t WindowBlocks = 256;
// ZCRCQs per window: ZACKs often enough that the window never runs dry between them.
constexpr std::uint32_t AcksPerWindow = 8;
constexpr std::uint32_t CleanRunToGrow = 64;
// The file is read in pieces this large, not a subpacket at a time.
constexpr std::size_t ReadAhead = 64 * 1024;
// A CRC the receiver asks for (ZCRC) is worked out this much a Give, so that a file of
// gigabytes keeps neither the line nor the caller waiting.
constexpr std::uint64_t CrcStep = 1024 * 1024;
// ZFIN sent this many times unanswered ends the session anyway: every file is settled by then.
constexpr unsigned FinTries = 3;
// A receiver reading through a window's worth of old bytes asks again for the same place
// every so often; this many times Retries such requests for one place end the session.
constexpr unsigned EchoLimit = 4;
constexpr char CancelSequence[] =
    "\x18\x18\x18\x18\x18\x18\x18\x18\x18\x18\x08\x08\x08\x08\x08\x08\x08\x08\x08\x08";

// The subpacket length the protocol suggests for the line's speed.
std::uint32_t Block_For_Speed(std::uint32_t bitsPerSecond) {
  if (bitsPerSecond == 0) return 1024;
  if (bitsPerSecond <= 300) return 128;
  if (bitsPerSecond <= 1200) return 256;
  if (bitsPerSecond <= 2400) return 512;
  return 1024;
}

void Append_Number(std::string& out, std::uint64_t value, int base) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value, base);
  out.append(digits, result.ptr);
}

enum class Phase : std::uint8_t {
  Start,     // ZRQINIT sent, the receiver's ZRINIT awaited
  SinitAck,  // ZSINIT sent, its ZACK awaited
  Offer,     // ZFILE sent, ZRPOS or ZSKIP awaited
  Data,      // ZDATA going out
  EofAnswer, // ZEOF sent, ZRINIT awaited
  Fin,       // ZFIN sent, the receiver's ZFIN awaited
  Over,      // nothing more but what is pending
};

}  // namespace

struct Sender::State {
  State(std::size_t fileCount, FileReader& files, Options options)
      : Files(files), FileCount(fileCount), Opts(options) {}

  FileReader& Files;
  const std::size_t FileCount;
  const Options Opts;
  FrameWriter Writer;
  HeaderReader Reader;

  std::string Pending;  // headers to give before any data
  Phase Step = Phase::Start;
  End Target = End::Running;   // the end, once Pending is given
  End FinEnd = End::Finished;  // how a ZFIN exchange ends the session
  bool ArmOnGive = false;      // the deadline starts when Pending is given
  std::optional<std::uint64_t> Due;
  unsigned Tries = 0;   // timeouts and repeated answers for the frame awaited
  unsigned Faulty = 0;  // ZRPOS offsets beyond the file

  // The receiver.
  std::uint8_t Flags = 0;
  std::uint32_t Buffer = 0;
  bool Crc32 = false;
  bool Streaming = false;

  // Sizes for the receiver's totals ("bytes left"), learnt once at the start.
  std::vector<std::uint64_t> Sizes;
  bool Sized = false;

  // The file on offer.
  std::size_t Next = 0;
  std::size_t Index = 0;
  bool Current = false;
  FileInfo Info;
  std::uint64_t Pos = 0;
  std::uint64_t Confirmed = 0;
  std::uint32_t Errors = 0;
  std::uint32_t Block = LargestBlock;
  std::uint32_t MaxBlock = LargestBlock;
  std::uint64_t CleanFrom = 0;  // where the receiver last asked to go back
  std::uint64_t StartMs = 0;
  bool Started = false;
  std::uint64_t LastRpos = 0;
  unsigned SameRpos = 0;
  unsigned Echoes = 0;      // ZRPOS for LastRpos again before its first subpacket was confirmed
  // ZFILEs sent again (the receiver's ZRINIT or ZNAK asked) whose ZRPOS may still come. The
  // receiver reads them before any ZDATA, so such a ZRPOS for the starting offset asks for
  // what is already on its way: going back would only break the stream.
  unsigned Reoffers = 0;
  std::uint64_t StartOffset = 0;
  bool NeedHeader = true;
  bool WaitAck = false;
  bool Resync = false;  // the next subpacket is the first after going back: it ends ZCRCW
  std::uint64_t FrameBytes = 0;
  std::uint32_t SinceQ = 0;
  std::uint64_t Window = 0;
  std::uint32_t AckEvery = 8;

  // A ZCRC being answered: the CRC of the file's first CrcLength bytes, CrcAt of them done.
  bool CrcPending = false;
  std::uint64_t CrcLength = 0;
  std::uint64_t CrcAt = 0;
  std::uint32_t CrcValue = Crc32Start;

  std::vector<std::uint8_t> Chunk;
  std::uint64_t ChunkOffset = 0;
  std::size_t ChunkSize = 0;

  std::vector<Settled> Done;

  bool Awaiting() const { return Step != Phase::Data && Step != Phase::Over; }

  // Hands out the headers queued; the answer they ask for is due from now.
  void Flush(std::string& out, std::uint64_t nowMs) {
    if (Pending.empty()) return;
    out += Pending;
    Pending.clear();
    if (ArmOnGive && Awaiting()) Due = nowMs + Opts.TimeoutMs;
    ArmOnGive = false;
  }

  void Header(std::uint8_t type, const HeaderBytes& bytes) {
    Writer.Binary_Header(Pending, type, bytes, Crc32);
    ArmOnGive = true;
    Due.reset();
  }
  void Hex(std::uint8_t type, const HeaderBytes& bytes) {
    Writer.Hex_Header(Pending, type, bytes);
    ArmOnGive = true;
    Due.reset();
  }

  void Settle(Result how, std::uint64_t nowMs) {
    if (!Current) return;
    Current = false;
    Settled result;
    result.File = Index;
    result.How = how;
    result.Bytes = how == Result::Sent ? Info.Size : std::min(Confirmed, Info.Size);
    result.Errors = Errors;
    result.BlockSize = Block;
    result.Milliseconds = Started && nowMs > StartMs ? nowMs - StartMs : 0;
    Done.push_back(result);
  }

  void Settle_Unoffered(std::size_t index) {
    Settled result;
    result.File = index;
    result.How = Result::Error;
    Done.push_back(result);
  }

  // Ends the session with the cancel sequence: the file on offer did not go.
  void Give_Up(End how, std::uint64_t nowMs) {
    Settle(Result::Error, nowMs);
    Pending.assign(CancelSequence, sizeof CancelSequence - 1);
    Target = how;
    Step = Phase::Over;
    Due.reset();
    ArmOnGive = false;
  }

  // The session stops with nothing more said: the receiver aborted, or the line went.
  void Stop(End how, Result current, std::uint64_t nowMs) {
    Settle(current, nowMs);
    Pending.clear();
    Target = how;
    Step = Phase::Over;
    Due.reset();
    ArmOnGive = false;
  }

  // The receiver refused the session (ZABORT, ZFERR) or ended it (ZFIN, ZCAN): the file on
  // offer did not go, and the protocol's close (ZFIN both ways, "OO") ends it.
  void Refused(std::uint64_t nowMs) {
    Settle(Result::Error, nowMs);
    FinEnd = End::Cancelled;
    Begin_Fin();
  }

  void Begin_Fin() {
    Step = Phase::Fin;
    Tries = 0;
    Hex(Zfin, {});
  }

  void Learn_Sizes() {
    Sized = true;
    Sizes.assign(FileCount, 0);
    for (std::size_t i = 0; i < FileCount; ++i) {
      if (const auto info = Files.Open(i)) Sizes[i] = info->Size;
    }
  }

  void Take_Rinit(const zmodem::Header& header) {
    Flags = header.Bytes[Zf0];
    Buffer = static_cast<std::uint32_t>(header.Bytes[0]) | static_cast<std::uint32_t>(header.Bytes[1]) << 8;
    Crc32 = (Flags & Canfc32) != 0;
    Streaming = (Flags & Canfdx) && (Flags & Canovio) && Buffer == 0;
    MaxBlock = Block_For_Speed(Opts.LineSpeed);
    if (Buffer != 0) MaxBlock = std::min(MaxBlock, Buffer);
    // About four seconds of the line's time in flight at most, when its speed is known.
    Window = std::uint64_t{WindowBlocks} * MaxBlock;
    if (Opts.LineSpeed != 0) {
      Window = std::clamp<std::uint64_t>(std::uint64_t{Opts.LineSpeed} / 10 * 4, 4ull * MaxBlock, Window);
    }
    AckEvery = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, Window / MaxBlock / AcksPerWindow));
  }

  void Begin_Session(std::uint64_t nowMs) {
    if ((Flags & Escctl) || Opts.EscapeControls) {
      Writer.Escape_Controls();
      Send_Sinit();
      Step = Phase::SinitAck;
      Tries = 0;
      return;
    }
    Offer_Next(nowMs);
  }

  void Send_Sinit() {
    // The attention string, empty: only its closing NUL.
    const std::uint8_t attention[1] = {0};
    Header(Zsinit, {0, 0, 0, Tescctl});
    Writer.Subpacket(Pending, attention, sizeof attention, Zcrcw, Crc32);
  }

  void Offer_Next(std::uint64_t nowMs) {
    if (!Sized) Learn_Sizes();
    while (Next < FileCount) {
      const std::size_t index = Next++;
      auto info = Files.Open(index);
      if (!info || info->Size > LargestSize) {
        Settle_Unoffered(index);
        continue;
      }
      Index = index;
      Info = std::move(*info);
      Current = true;
      Pos = Confirmed = 0;
      Errors = 0;
      Block = MaxBlock;
      CleanFrom = 0;
      Started = false;
      SameRpos = 0;
      Echoes = 0;
      Resync = false;
      Faulty = 0;
      Reoffers = 0;
      ChunkSize = 0;
      Step = Phase::Offer;
      Tries = 0;
      Send_File();
      return;
    }
    (void)nowMs;
    Begin_Fin();
  }

  void Send_Eof() { Header(Zeof, Position_Bytes(static_cast<std::uint32_t>(Info.Size))); }

  void Send_File() {
    std::string about = Info.Name;
    about += '\0';
    Append_Number(about, Info.Size, 10);
    about += ' ';
    Append_Number(about, static_cast<std::uint64_t>(std::max<std::int64_t>(0, Info.ModifiedTime)), 8);
    about += ' ';
    Append_Number(about, Info.Mode, 8);
    about += " 0 ";
    Append_Number(about, FileCount - Index, 10);
    about += ' ';
    std::uint64_t left = Info.Size;
    for (std::size_t i = Index + 1; i < FileCount; ++i) left += Sizes[i];
    Append_Number(about, left, 10);
    about += '\0';
    Header(Zfile, {0, 0, 0, Zcbin});
    Writer.Subpacket(Pending, reinterpret_cast<const std::uint8_t*>(about.data()), about.size(), Zcrcw, Crc32);
  }

  // Up to Size bytes of the file at Offset, from the piece read ahead; null when the file
  // cannot be read that far.
  const std::uint8_t* Bytes_At(std::uint64_t offset, std::size_t size) {
    if (offset >= ChunkOffset && offset + size <= ChunkOffset + ChunkSize) {
      return Chunk.data() + (offset - ChunkOffset);
    }
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(ReadAhead, Info.Size - offset));
    if (Chunk.size() < ReadAhead) Chunk.resize(ReadAhead);
    ChunkOffset = offset;
    ChunkSize = 0;
    const std::int64_t got = Files.Read(offset, Chunk.data(), std::max(wanted, size));
    if (got < 0 || static_cast<std::uint64_t>(got) < size) return nullptr;
    ChunkSize = static_cast<std::size_t>(got);
    return Chunk.data();
  }

  // A file that cannot be read on: the receiver holds what came, and there is no telling it
  // to drop a file but by ending the session.
  void Read_Failed(std::uint64_t nowMs) { Give_Up(End::Cancelled, nowMs); }

  void Begin_Crc(std::uint64_t length) {
    CrcPending = true;
    CrcLength = length == 0 || length > Info.Size ? Info.Size : length;
    CrcAt = 0;
    CrcValue = Crc32Start;
    Due.reset();
  }

  // A step of the CRC asked for; the answer once it is whole.
  void Crc_Step(std::uint64_t nowMs) {
    const std::uint64_t until = std::min(CrcLength, CrcAt + CrcStep);
    while (CrcAt < until) {
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(ReadAhead, until - CrcAt));
      const std::uint8_t* data = Bytes_At(CrcAt, size);
      if (!data) {
        CrcPending = false;
        Read_Failed(nowMs);
        return;
      }
      CrcValue = Crc32_Update(CrcValue, data, size);
      CrcAt += size;
    }
    if (CrcAt == CrcLength) {
      CrcPending = false;
      Header(Zcrc, Position_Bytes(~CrcValue));
    }
  }

  void Start_Data(std::uint64_t offset, std::uint64_t nowMs) {
    Started = true;
    Tries = 0;
    StartMs = nowMs;
    Confirmed = Pos = offset;
    StartOffset = offset;
    LastRpos = offset;
    Resume_At(offset);
  }

  void Resume_At(std::uint64_t offset) {
    Pos = offset;
    Step = Phase::Data;
    NeedHeader = true;
    WaitAck = false;
    SinceQ = 0;
    Due.reset();
  }

  // The receiver asks for the file again from Offset: it lost what came after.
  void Go_Back(std::uint64_t offset, std::uint64_t nowMs) {
    if (Reoffers > 0 && offset == StartOffset) {
      --Reoffers;
      return;
    }
    // The receiver asks again for where the stream just went back to, before it has confirmed
    // the first subpacket from there: it is still reading through what was on the line
    // before (it asks anew every so much garbage), or it lost the new header. Either way the
    // header goes again with one subpacket; it is the same error, not a new one, and the
    // receiver's own count of them bounds how long it goes on.
    if (Resync_Pending(offset)) {
      if (++Echoes > EchoLimit * Opts.Retries) {
        Give_Up(End::TimedOut, nowMs);
        return;
      }
      Resume_At(offset);
      Resync = true;
      return;
    }
    Echoes = 0;
    ++Errors;
    if (offset == LastRpos) {
      if (++SameRpos > Opts.Retries) {
        Give_Up(End::TimedOut, nowMs);
        return;
      }
    } else {
      SameRpos = 0;
    }
    LastRpos = offset;
    Block = std::max(SmallestBlock, Block / 2);
    if (MaxBlock < SmallestBlock) Block = MaxBlock;
    CleanFrom = offset;
    Confirmed = offset;
    Tries = 0;
    Resume_At(offset);
    // The receiver skips what is still on the line from before as garbage and asks again
    // for each stretch of it; a stream sent meanwhile would only lengthen that stretch, so
    // the first subpacket from here waits for its ZACK.
    Resync = true;
  }

  // Whether the stream went back to Offset and waits for the first subpacket's ZACK.
  bool Resync_Pending(std::uint64_t offset) const {
    return Step == Phase::Data && offset == LastRpos && Confirmed == offset &&
           (Resync || WaitAck);
  }

  // A ZRPOS offset beyond the file is a faulty answer; too many end the session.
  bool Faulty_Offset(std::uint64_t offset, std::uint64_t nowMs) {
    if (offset <= Info.Size) return false;
    if (++Faulty > Opts.Retries) Give_Up(End::TimedOut, nowMs);
    return true;
  }

  // The same frame again, for an answer that asked for it; a receiver that never stops asking
  // ends the session.
  bool Again(std::uint64_t nowMs) {
    if (++Tries > Opts.Retries) {
      Give_Up(End::TimedOut, nowMs);
      return false;
    }
    return true;
  }

  void On_Header(const zmodem::Header& header, std::uint64_t nowMs) {
    const std::uint32_t position = Position_Of(header.Bytes);
    if (header.Type == Zchallenge) {
      // Not while data goes: a header would land inside a subpacket.
      if (Step != Phase::Data) Writer.Hex_Header(Pending, Zack, header.Bytes);
      return;
    }
    if (Step == Phase::Offer || Step == Phase::Data || Step == Phase::EofAnswer) {
      // What the receiver may say of the file on offer at any point.
      switch (header.Type) {
        case Zskip:
          Settle(Result::Skipped, nowMs);
          Offer_Next(nowMs);
          return;
        case Zferr:
        case Zabort:
        case Zfin:
        case Zcan:
          Refused(nowMs);
          return;
      }
    }
    switch (Step) {
      case Phase::Start:
        if (header.Type == Zrinit) {
          Take_Rinit(header);
          Begin_Session(nowMs);
        }
        return;
      case Phase::SinitAck:
        if (header.Type == Zack) {
          Offer_Next(nowMs);
        } else if (header.Type == Zrinit && Again(nowMs)) {
          Send_Sinit();
        }
        return;
      case Phase::Offer:
        switch (header.Type) {
          case Zrpos:
            if (Faulty_Offset(position, nowMs)) {
              if (Step == Phase::Offer) Send_File();
            } else {
              Start_Data(position, nowMs);
            }
            return;
          case Zcrc:
            if (Again(nowMs)) Begin_Crc(position);
            return;
          case Zrinit:
          case Znak:
            if (Again(nowMs)) {
              ++Reoffers;
              Send_File();
            }
            return;
        }
        return;
      case Phase::Data:
      case Phase::EofAnswer:
        switch (header.Type) {
          case Zrpos:
            if (!Faulty_Offset(position, nowMs)) Go_Back(position, nowMs);
            return;
          case Zack:
            if (position >= Confirmed && position <= Pos) {
              Confirmed = position;
              Tries = 0;
              if (Block < MaxBlock && Confirmed - CleanFrom >= std::uint64_t{CleanRunToGrow} * Block) {
                Block = std::min(MaxBlock, Block * 2);
                CleanFrom = Confirmed;
              }
              if (WaitAck && position == Pos) WaitAck = false;
              // An answer that lets the stream go on ends the wait; one that does not (a ZACK
              // for an earlier subpacket while a ZCRCW or a full window waits) starts it anew.
              if (Step == Phase::Data) {
                Due.reset();
                if (!Can_Send_Data()) Due = nowMs + Opts.TimeoutMs;
              }
            }
            return;
          case Zrinit:
            if (Step == Phase::EofAnswer) {
              Settle(Result::Sent, nowMs);
              Offer_Next(nowMs);
            }
            return;
          case Znak:
            if (Step == Phase::EofAnswer && Again(nowMs)) Send_Eof();
            return;
        }
        return;
      case Phase::Fin:
        if (header.Type == Zfin) {
          Pending += "OO";
          Target = FinEnd;
          Step = Phase::Over;
          Due.reset();
          ArmOnGive = false;
        }
        return;
      case Phase::Over:
        return;
    }
  }

  void On_Timeout(std::uint64_t nowMs) {
    Due.reset();
    switch (Step) {
      case Phase::Start:
        if (Again(nowMs)) Hex(Zrqinit, {});
        return;
      case Phase::SinitAck:
        if (Again(nowMs)) Send_Sinit();
        return;
      case Phase::Offer:
        if (Again(nowMs)) Send_File();
        return;
      case Phase::Data:
        if (!Again(nowMs)) return;
        if (!NeedHeader) {
          // No word on what is in flight: an empty ZCRCW closes the frame and asks where the
          // receiver stands.
          const std::uint8_t none = 0;
          Writer.Subpacket(Pending, &none, 0, Zcrcw, Crc32);
          NeedHeader = true;
          WaitAck = true;
        } else {
          // Not even that answered: again from what it last confirmed, and it asks with a
          // ZRPOS should it hold more.
          Resume_At(Confirmed);
        }
        return;
      case Phase::EofAnswer:
        if (Again(nowMs)) Send_Eof();
        return;
      case Phase::Fin:
        if (++Tries >= FinTries) {
          Target = FinEnd;
          Step = Phase::Over;
        } else {
          Hex(Zfin, {});
        }
        return;
      case Phase::Over:
        return;
    }
  }

  void Check_Clock(std::uint64_t nowMs) {
    if (Due && nowMs >= *Due) On_Timeout(nowMs);
  }

  bool Can_Send_Data() const {
    if (Step != Phase::Data || WaitAck) return false;
    return !Streaming || Pos - Confirmed < Window || Pos == Info.Size;
  }

  // Data subpackets onto Out until it holds Wanted bytes, the window is full or the file ends.
  void Give_Data(std::string& out, std::size_t until, std::uint64_t nowMs) {
    while (out.size() < until && Can_Send_Data()) {
      if (Pos >= Info.Size) {
        // The file's end: all of it went, or the receiver had it all.
        Step = Phase::EofAnswer;
        Tries = 0;
        Writer.Binary_Header(out, Zeof, Position_Bytes(static_cast<std::uint32_t>(Info.Size)), Crc32);
        Due = nowMs + Opts.TimeoutMs;
        return;
      }
      if (NeedHeader) {
        Writer.Binary_Header(out, Zdata, Position_Bytes(static_cast<std::uint32_t>(Pos)), Crc32);
        NeedHeader = false;
        FrameBytes = 0;
      }
      const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(Block, Info.Size - Pos));
      const std::uint8_t* data = Bytes_At(Pos, size);
      if (!data) {
        Read_Failed(nowMs);
        return;
      }
      FrameBytes += size;
      const bool last = Pos + size == Info.Size;
      const std::uint64_t frameLimit = Buffer != 0 ? Buffer : Block;
      std::uint8_t end = Zcrcg;
      if (Resync || (!Streaming && FrameBytes >= frameLimit)) {
        end = Zcrcw;
        Resync = false;
      } else if (last) {
        end = Zcrce;
      } else if (Streaming && ++SinceQ >= AckEvery) {
        end = Zcrcq;
        SinceQ = 0;
      }
      Writer.Subpacket(out, data, size, end, Crc32);
      Pos += size;
      if (end == Zcrcw) {
        WaitAck = true;
        NeedHeader = true;
      } else if (end == Zcrce) {
        NeedHeader = true;
      }
    }
    // Stopped for an answer: it is due within the timeout.
    if (Step == Phase::Data && !Can_Send_Data() && !Due) Due = nowMs + Opts.TimeoutMs;
  }
};

Sender::Sender(std::size_t fileCount, FileReader& files, Options options, std::uint64_t nowMs)
    : State_(std::make_unique<State>(fileCount, files, options)) {
  (void)nowMs;
  // The command that starts a receiver waiting at a shell, then the request itself.
  State_->Pending = "rz\r";
  State_->Hex(Zrqinit, {});
}

Sender::~Sender() = default;

void Sender::Take(std::span<const std::uint8_t> bytes, std::uint64_t nowMs) {
  State& s = *State_;
  for (const std::uint8_t byte : bytes) {
    if (s.Step == Phase::Over) return;
    const auto header = s.Reader.Feed(byte);
    if (s.Reader.Aborted()) {
      s.Stop(End::Cancelled, Result::Error, nowMs);
      return;
    }
    if (header) s.On_Header(*header, nowMs);
  }
  if (s.Step != Phase::Over) s.Check_Clock(nowMs);
}

void Sender::Give(std::string& out, std::size_t wanted, std::uint64_t nowMs) {
  State& s = *State_;
  s.Check_Clock(nowMs);
  const std::size_t until = out.size() + wanted;
  s.Flush(out, nowMs);
  if (s.CrcPending) {
    if (s.Step == Phase::Offer) {
      s.Crc_Step(nowMs);
      s.Flush(out, nowMs);
    } else {
      s.CrcPending = false;
    }
  }
  s.Give_Data(out, until, nowMs);
  // A read failure while giving data: its cancel goes now.
  s.Flush(out, nowMs);
}

bool Sender::Has_Output() const {
  const State& s = *State_;
  return !s.Pending.empty() || (s.CrcPending && s.Step == Phase::Offer) || s.Can_Send_Data();
}

std::optional<std::uint64_t> Sender::Deadline() const {
  if (State_->Step == Phase::Over) return std::nullopt;
  return State_->Due;
}

void Sender::Line_Lost(std::uint64_t nowMs) {
  if (Ended() != End::Running) return;
  State_->Stop(End::LineLost, Result::LineLost, nowMs);
}

void Sender::Cancel(std::uint64_t nowMs) {
  if (Ended() != End::Running) return;
  State_->Give_Up(End::Cancelled, nowMs);
}

std::vector<Settled> Sender::Take_Settled() {
  std::vector<Settled> done;
  done.swap(State_->Done);
  return done;
}

End Sender::Ended() const {
  if (State_->Step != Phase::Over || !State_->Pending.empty()) return End::Running;
  return State_->Target;
}

}  // namespace zmodem
