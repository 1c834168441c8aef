/*
 * Turns dsz's command line into a CommandLine, and builds the argument list for an outside sz.
 * Parsing runs in two stages split by the word "sz": settings are read before it, and what follows
 * is taken as files or @LIST names. The first problem met ends parsing through Refuse, so a
 * refused line carries only its error text and none of the settings read so far. No file or list
 * is opened here.
 */
#include "tools/dsz/command_line.h"

#include <cctype>
#include <charconv>
#include <string_view>

namespace dsz {
namespace {

// Only word is folded, so lower must be given in lower case already. The cast matters because
// std::tolower is undefined for negative char values, which bytes of a UTF-8 name can be.
bool Same_Word(std::string_view word, std::string_view lower) {
  if (word.size() != lower.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(word[i])) != lower[i]) return false;
  }
  return true;
}

CommandLine Refuse(std::string error) {
  CommandLine result;
  result.Error = std::move(error);
  return result;
}

}  // namespace

const char* const UsageText =
    "usage: dsz [port N] [speed N] [handle N] sz NAME...\n"
    "       dsz --help | --version\n"
    "  Sends the files with ZMODEM on standard input and output, or on Windows on the\n"
    "  socket or COM handle N (or DSZ_HANDLE) the host gave. A NAME is a file, or\n"
    "  @LIST for a file that lists one file per line. The port is not used; the speed\n"
    "  sizes the data subpackets and goes into the DSZLOG lines. Settings: DSZ_STDERR,\n"
    "  DSZLOG, DSZ_ESCAPE=1, DSZ_TELNET=1, and DSZ_SZ to send with lrzsz's sz\n"
    "  (see dsz(1)).\n";

CommandLine Parse_Command_Line(const std::vector<std::string>& args) {
  // Only the first word is tested, and in exact case: after "sz", "--help" is a file name.
  if (!args.empty() && (args[0] == "-h" || args[0] == "--help" || args[0] == "--version")) {
    CommandLine result;
    result.Ok = true;
    result.Asked = args[0] == "--version" ? Request::Version : Request::Help;
    return result;
  }
  std::uint32_t speed = 0;
  std::optional<std::uint64_t> handle;
  std::size_t i = 0;
  while (i < args.size() && !Same_Word(args[i], "sz")) {
    const std::string& word = args[i];
    if (Same_Word(word, "port")) {
      // A door started without a port number still writes the word: "port sz @LIST".
      ++i;
      // The port's value is skipped unread, so "port x sz" passes as well as "port 1 sz".
      if (i < args.size() && !Same_Word(args[i], "sz")) ++i;
    } else if (Same_Word(word, "speed")) {
      if (i + 1 >= args.size() || Same_Word(args[i + 1], "sz")) return Refuse("\"speed\" needs a number");
      const std::string& number = args[i + 1];
      std::uint32_t value = 0;
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
      // A speed that is not wholly a number, or overflows 32 bits, becomes 0 instead of an error:
      // "9600bps" stops at the "b" and gives 0.
      speed = error == std::errc() && end == number.data() + number.size() ? value : 0;
      i += 2;
    } else if (Same_Word(word, "handle")) {
      if (i + 1 >= args.size() || Same_Word(args[i + 1], "sz")) return Refuse("\"handle\" needs a number");
      const std::string& number = args[i + 1];
      std::uint64_t value = 0;
      const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
      // Unlike a bad speed, a bad handle is refused. "12x" leaves end short of the last character,
      // and "-1" fails because the type is unsigned.
      if (error != std::errc() || end != number.data() + number.size())
        return Refuse("\"handle " + number + "\" is not a handle number");
      handle = value;
      i += 2;
    } else if (Same_Word(word, "rz") || Same_Word(word, "sb") || Same_Word(word, "rb") || Same_Word(word, "sx") ||
               Same_Word(word, "rx")) {
      return Refuse("\"" + word + "\" is not offered; this dsz only sends with sz");
    } else if (!word.empty() && word[0] == '-') {
      return Refuse("unknown option \"" + word + "\"");
    } else {
      return Refuse("\"" + word + "\" is not understood");
    }
  }
  if (i == args.size()) return Refuse("no \"sz\" command was given");

  CommandLine result;
  result.Speed = speed;
  result.Handle = handle;
  // The first ++i steps over "sz" itself.
  for (++i; i < args.size(); ++i) {
    const std::string& word = args[i];
    if (word.empty()) continue;
    if (word[0] == '@') {
      if (word.size() == 1) return Refuse("\"@\" needs the name of a file list");
      result.Items.push_back({true, word.substr(1)});
    } else {
      result.Items.push_back({false, word});
    }
  }
  // Empty words were skipped above, so sz followed only by "" is refused here too.
  if (result.Items.empty()) return Refuse("\"sz\" needs files to send or @LIST");
  result.Ok = true;
  return result;
}

std::vector<std::string> Sz_Arguments(const std::vector<std::string>& files, SzOptions options) {
  std::vector<std::string> args = {"-b", options.Verbose ? "-vv" : "-q"};
  if (options.Escape) args.push_back("-e");
  // "--" ends sz's options, so a name like "-rf" or "--help" is sent as a file.
  args.push_back("--");
  for (const std::string& file : files) {
    // sz reads a lone "-" from its standard input, which is the caller's line.
    args.push_back(file == "-" ? "./-" : file);
  }
  return args;
}

}  // namespace dsz
