/*
 * Checks the Telnet byte layer in both directions. Telnet_Encode doubles each 0xFF byte on the way
 * out; TelnetDecoder takes commands out of the incoming stream and separates what is left into
 * data for the program and replies for the peer. The decoder carries its state from one Feed to
 * the next, so a command may be cut anywhere between reads. Both append to strings the caller
 * owns.
 */
#include "platform/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

using namespace std::string_literals;

std::string Printable(std::string_view bytes) {
  std::string out;
  // Without the cast a char may be signed, and 0xFF would print as -1 instead of 255.
  for (const char c : bytes) out += std::to_string(static_cast<unsigned char>(c)) + " ";
  return out;
}

struct Decoded {
  std::string Data, Replies;
};

Decoded DecodeInPieces(const std::vector<std::string>& pieces) {
  TelnetDecoder decoder;
  Decoded out;
  // One decoder takes all the pieces in order, so a command begun in one is finished in the next.
  for (const std::string& piece : pieces) decoder.Feed(piece, out.Data, out.Replies);
  return out;
}

TEST(TelnetCodec, EncodeDoublesEveryIacAndNothingElse) {
  struct Case {
    std::string In, Out;
  };
  // Literals are broken after some escapes because a hex escape takes in every hex digit that
  // follows: \xff directly before b would be read as one longer number.
  for (const Case& c : {Case{"", ""}, Case{"plain\r\n\0\x1b[A"s, "plain\r\n\0\x1b[A"s}, Case{"\xff", "\xff\xff"},
                        Case{"a\xff\xff" "b\xfe", "a\xff\xff\xff\xff" "b\xfe"}, Case{"\xff" "end\xff", "\xff\xff" "end\xff\xff"}}) {
    // Text already in the string shows that the encoder appends and does not clear it.
    std::string out = "kept:";
    Telnet_Encode(c.In, out);
    EXPECT_EQ(out, "kept:" + c.Out) << Printable(c.In);
  }
}

// Each case as the peer's reads came: commands whole, split across reads, and inside data.
TEST(TelnetCodec, DecodeTakesCommandsOutAndAnswersOptionsItDoesNotTake) {
  const std::string iac = "\xff", se = "\xf0", nop = "\xf1", sb = "\xfa";
  const std::string will = "\xfb", wont = "\xfc", doo = "\xfd", dont = "\xfe";
  // The s suffix matters for option 0: as a plain literal its zero byte would end the string and
  // leave it empty.
  const std::string binary = "\x00"s, echo = "\x01", sga = "\x03", naws = "\x1f", ttype = "\x18";
  struct Case {
    const char* What;
    std::vector<std::string> Reads;
    std::string Data, Replies;
  };
  // A refusal answers DO with WONT and WILL with DONT, naming the same option; options 0, 1 and 3
  // get no answer. Inside a subnegotiation a doubled IAC is payload, so an SE right after it is
  // payload too, and the end is an IAC of its own followed by SE.
  const std::vector<Case> cases = {
      {"plain data", {"abc\r\0\r\n"s}, "abc\r\0\r\n"s, ""},
      {"IAC IAC is one 0xFF", {"a" + iac + iac + "b"}, "a\xff" "b", ""},
      {"IAC IAC split", {"a" + iac, iac + "b"}, "a\xff" "b", ""},
      {"NOP and a split NOP", {"x" + iac + nop + "y" + iac, nop + "z"}, "xyz", ""},
      {"NAWS subnegotiation", {"k" + iac + sb + naws + "\x00\x50\x00\x19"s + iac + se + "m"}, "km", ""},
      {"subnegotiation holding IAC IAC, and IAC IAC SE",
       {iac + sb + naws + iac + iac + se + "\x01" + iac + iac + iac + se + "q"}, "q", ""},
      {"subnegotiation split at every part", {"a" + iac, sb, naws + "\x00", "\x50" + iac, se + "b"}, "ab", ""},
      {"subnegotiation never closed: the next command ends it",
       {iac + sb + ttype + "xterm" + iac + doo + naws + "z"}, "z", iac + wont + naws},
      {"DO and WILL for options not taken are refused", {iac + doo + ttype + "a" + iac + will + naws},
       "a", iac + wont + ttype + iac + dont + naws},
      {"a request split before its option", {iac + doo, naws + "b"}, "b", iac + wont + naws},
      {"the host's three options are left alone, whatever the verb",
       {iac + doo + echo + iac + doo + sga + iac + will + sga + iac + doo + binary + iac + will + binary +
        iac + dont + echo + iac + wont + binary + "ok"},
       "ok", ""},
      {"DONT and WONT for other options need no answer", {iac + dont + naws + iac + wont + ttype}, "", ""},
      {"other commands go", {"\xff\xf3" "1\xff\xf4" "2\xff\xf9" "3\xff\xf2"}, "123", ""},
      {"0xFE and high bytes that are no IAC stay", {"\xfe\xfd\xfb\x80"}, "\xfe\xfd\xfb\x80", ""},
  };
  for (const Case& c : cases) {
    const Decoded got = DecodeInPieces(c.Reads);
    EXPECT_EQ(got.Data, c.Data) << c.What << ": " << Printable(got.Data);
    EXPECT_EQ(got.Replies, c.Replies) << c.What << ": " << Printable(got.Replies);
  }
}

// However the line cuts a stream into reads, the same data and answers come out.
TEST(TelnetCodec, DecodeGivesTheSameAtEverySplit) {
  // Holds one of each: a doubled IAC, a DO for option 18h that is refused, a subnegotiation with a
  // doubled IAC inside, a NOP, and a WILL for option 1 that gets no answer. What remains is ab,
  // 0xFF, c, d and e.
  const std::string stream = "ab\xff\xff\xff\xfd\x18" "c\xff\xfa\x1f\x00\x50\xff\xff\xff\xf0" "d\xff\xf1\xff\xfb\x01" "e"s;
  const Decoded whole = DecodeInPieces({stream});
  EXPECT_EQ(whole.Data, "ab\xff" "cde");
  EXPECT_EQ(whole.Replies, "\xff\xfc\x18");
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    // Starting at cut makes the middle piece empty the first time, so a Feed of nothing in
    // mid-command is covered too.
    for (std::size_t second = cut; second < stream.size(); ++second) {
      const Decoded split = DecodeInPieces({stream.substr(0, cut), stream.substr(cut, second - cut), stream.substr(second)});
      EXPECT_EQ(split.Data, whole.Data) << "cut at " << cut << " and " << second;
      EXPECT_EQ(split.Replies, whole.Replies) << "cut at " << cut << " and " << second;
    }
  }
}

TEST(TelnetCodec, ResetLeavesAHalfReadSubnegotiation) {
  TelnetDecoder decoder;
  std::string data, replies;
  decoder.Feed("a\xff\xfa\x1f", data, replies);
  // Without this, bc would be taken as more of the open subnegotiation and lost. The a decoded
  // earlier stays, as it is already in the caller's string.
  decoder.Reset();
  decoder.Feed("bc", data, replies);
  EXPECT_EQ(data, "abc");
}

}  // namespace
}  // namespace platform
