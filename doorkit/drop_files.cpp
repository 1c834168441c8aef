/*
 * Turns the drop file a BBS host leaves for the door into a DropFileData record. ReadDropFile
 * takes the argument as a folder, a file or a node number, picks the file through FindDropFile or
 * FormatOfName, loads it whole and hands the bytes to the parser of its format. The parsers work
 * on memory alone and fail in one way, by input too short for the fields they index, which is what
 * lets Shortfall explain a failure afterwards. Two values carry meaning between the steps: speed 0
 * stands for a local call, and node 0 for a node still to be filled in.
 */
#include "doorkit/drop_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/cp437.h"
#include "platform/file_names.h"
#include "platform/file_reading.h"
#include "platform/program_path.h"

namespace doorkit {
namespace {

// Matches the limit CallerInfo states for Name, and also caps the length byte of the strings in
// EXITINFO.BBS.
constexpr std::size_t NameMax = 35;
// The shortest file of each format that holds every field the door reads.
constexpr std::size_t Door32SysLines = 10, DoorSysLines = 20, DorInfoLines = 12;
constexpr std::size_t ExitInfoFullSize = 2363, ExitInfoOlderSize = 452;
// Drop files are a few kilobytes; more is never read, so a wrong file cannot exhaust memory.
constexpr std::size_t ReadLimit = 1 << 20;

// 0x1A is the DOS end-of-text mark; stripped like a blank, it cannot stick to the last field of a
// file.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\x1a'; }

// Lines without their ends (CR LF or LF) and without trailing blanks.
std::vector<std::string_view> SplitLines(std::string_view bytes) {
  // The views point into the caller's bytes, which must outlive them. Empty lines are kept, since
  // the parsers find fields by line position. A final LF opens no further line: "a\nb\n" and
  // "a\nb" both give two.
  std::vector<std::string_view> lines;
  while (!bytes.empty()) {
    const auto end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    while (!line.empty() && IsBlank(line.back())) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + 1);
  }
  return lines;
}

std::string_view TrimLeft(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

// The decimal number at the start of Text ("38400 BAUD,N,8,1" gives 38400), or nullopt.
std::optional<long> LeadingNumber(std::string_view text) {
  // A sign without a digit after it gives nullopt, the same as no number at all.
  text = TrimLeft(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Nine digits at most are taken in, so the value fits a 32-bit long; later digits are passed
    // over, not added. "12345678901" gives 123456789.
    if (value < 100000000) value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

// A missing, negative or non-numeric speed becomes 0, which Finish then reads as a call at the
// local console.
std::uint32_t SpeedFrom(std::string_view text) {
  const auto number = LeadingNumber(text);
  return number && *number > 0 ? static_cast<std::uint32_t>(*number) : 0;
}

// -1 is reserved for "no limit", so a negative count from the host has to become 0: "-5" means no
// time left, not endless time.
int MinutesFrom(std::optional<long> number) {
  if (!number) return -1;
  return *number < 0 ? 0 : static_cast<int>(*number);
}

// 0 means no usable node, and ReadDropFile looks elsewhere for one. "256" and "abc" both give 0.
int NodeFrom(std::string_view text) {
  const auto number = LeadingNumber(text);
  return number && *number >= 1 && *number <= 255 ? static_cast<int>(*number) : 0;
}

// Hosts on this system often write names in UTF-8; the queue and the door compare them in
// code page 437. Converted before the cut, so no character is split.
std::string NameFrom(std::string_view text) {
  return platform::Cp437_Shown(TrimLeft(text)).substr(0, NameMax);
}

// "COM0" and "COM0:" are local, also with more text after the colon; "COM1:" and "COM01" are not.
// The size test comes first because port[3] is read without a further check.
bool IsLocalPort(std::string_view port) {
  port = TrimLeft(port);
  if (port.size() < 4) return false;
  return platform::Same_Name_Ignoring_Case(port.substr(0, 3), "COM") && port[3] == '0' &&
         (port.size() == 4 || port[4] == ':');
}

// Each parser calls this last, once speed and port are known. Afterwards Local and a speed of 0 go
// together: "COM0:" with 38400 ends with speed 0, and a speed of 0 on another port makes the call
// local.
void Finish(DropFileData& data) {
  if (data.Caller.Speed == 0) data.Local = true;
  if (data.Local) data.Caller.Speed = 0;
}

// Low byte first, whatever the machine's own byte order. The caller must have checked that at + 1
// lies inside the bytes.
std::uint16_t Word(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

std::string PascalString(std::string_view bytes, std::size_t at, std::size_t max) {
  // The first byte is the length and the text follows. A damaged length, say 200 in a field of 35,
  // is cut to max so that neighbouring fields do not run into the name.
  std::size_t length = static_cast<std::uint8_t>(bytes[at]);
  if (length > max) length = max;
  return std::string(bytes.substr(at + 1, length));
}

}  // namespace

std::optional<DropFileData> ParseDoor32Sys(std::string_view bytes) {
  const auto lines = SplitLines(bytes);
  if (lines.size() < Door32SysLines) return std::nullopt;
  DropFileData data;
  // Comm type and descriptor are only passed on, -1 when the line holds no number.
  data.CommType = static_cast<int>(LeadingNumber(lines[0]).value_or(-1));
  data.Descriptor = static_cast<int>(LeadingNumber(lines[1]).value_or(-1));
  data.Caller.Speed = SpeedFrom(lines[2]);
  data.Caller.Name = NameFrom(lines[5]);
  data.Caller.Handle = NameFrom(lines[6]);
  data.Caller.MinutesLeft = MinutesFrom(LeadingNumber(lines[8]));
  // A line without a number counts as 0 and so, like an unlisted value, gives a plain terminal.
  switch (LeadingNumber(lines[9]).value_or(0)) {
    case 1: case 3: case 4: data.Caller.Terminal = CallerTerminal::Ansi; break;
    case 2: data.Caller.Terminal = CallerTerminal::Avatar; break;
    default: data.Caller.Terminal = CallerTerminal::Plain; break;
  }
  // This line lies past the required ten, so it needs a size check of its own.
  if (lines.size() > 10) data.Caller.Node = NodeFrom(lines[10]);
  Finish(data);
  return data;
}

std::optional<DropFileData> ParseDoorSys(std::string_view bytes) {
  const auto lines = SplitLines(bytes);
  if (lines.size() < DoorSysLines) return std::nullopt;
  DropFileData data;
  data.Local = IsLocalPort(lines[0]);
  data.Caller.Speed = SpeedFrom(lines[1]);
  data.Caller.Node = NodeFrom(lines[3]);
  data.Caller.Name = NameFrom(lines[9]);
  data.Caller.MinutesLeft = MinutesFrom(LeadingNumber(lines[18]));
  const std::string graphics = UpperCase(TrimLeft(lines[19]));
  // "GR" gives ANSI, in any letter case; "NG" does not begin with G and stays plain.
  if (graphics.starts_with("G") || graphics == "RIP") data.Caller.Terminal = CallerTerminal::Ansi;
  // The shorter variant some hosts write ends before the handle line.
  data.Caller.Handle = lines.size() > 35 ? NameFrom(lines[35]) : data.Caller.Name;
  Finish(data);
  return data;
}

std::optional<DropFileData> ParseDorInfo(std::string_view bytes) {
  const auto lines = SplitLines(bytes);
  if (lines.size() < DorInfoLines) return std::nullopt;
  DropFileData data;
  data.Local = IsLocalPort(lines[3]);
  data.Caller.Speed = SpeedFrom(lines[4]);
  const std::string_view first = TrimLeft(lines[6]);
  const std::string_view last = TrimLeft(lines[7]);
  // The two parts are joined before NameFrom cuts, so the limit covers the whole name: 20 and 20
  // characters make 41 with the space, and the last six go. When the first part is empty, NameFrom
  // trims the leading space.
  data.Caller.Name = NameFrom(last.empty() ? std::string(first) : std::string(first) + " " + std::string(last));
  // Hosts disagree whether 2 means AVATAR; every caller they serve speaks ANSI.
  if (LeadingNumber(lines[9]).value_or(0) > 0) data.Caller.Terminal = CallerTerminal::Ansi;
  data.Caller.MinutesLeft = MinutesFrom(LeadingNumber(lines[11]));
  data.Caller.Handle = data.Caller.Name;  // the format has no handle
  Finish(data);
  return data;
}

std::optional<DropFileData> ParseExitInfo(std::string_view bytes) {
  // Two layouts share the name: the later one is told by its size.
  if (bytes.size() < ExitInfoOlderSize) return std::nullopt;
  // A size between the two limits is read in the older layout. The offsets 507, 675, 676 and 1293
  // may only be used when full is true, as the size check above covers just the older layout's
  // offsets.
  const bool full = bytes.size() >= ExitInfoFullSize;
  DropFileData data;
  data.Caller.Speed = Word(bytes, 0);
  data.Caller.Name = platform::Cp437_Shown(PascalString(bytes, 241, NameMax));
  const bool ansi = (static_cast<std::uint8_t>(bytes[full ? 675 : 360]) & 0x08) != 0;
  const bool avatar = full && (static_cast<std::uint8_t>(bytes[676]) & 0x02) != 0;
  data.Caller.Terminal = avatar ? CallerTerminal::Avatar : ansi ? CallerTerminal::Ansi : CallerTerminal::Plain;
  data.Caller.Handle = full ? platform::Cp437_Shown(PascalString(bytes, 507, NameMax)) : data.Caller.Name;
  // The word is signed: 0xFFFF is -1, which becomes 0 below, because -1 in MinutesLeft would mean
  // no limit.
  const auto minutes = static_cast<std::int16_t>(Word(bytes, full ? 1293 : 435));
  data.Caller.MinutesLeft = minutes < 0 ? 0 : minutes;
  Finish(data);
  return data;
}

std::optional<DropFileData> ParseDropFile(DropFormat format, std::string_view bytes) {
  switch (format) {
    case DropFormat::Door32Sys: return ParseDoor32Sys(bytes);
    case DropFormat::DoorSys: return ParseDoorSys(bytes);
    case DropFormat::DorInfo: return ParseDorInfo(bytes);
    case DropFormat::ExitInfo: return ParseExitInfo(bytes);
  }
  return std::nullopt;
}

std::optional<DropFormat> FormatOfName(std::string_view fileName, int* dorInfoNode) {
  using platform::Same_Name_Ignoring_Case;
  if (Same_Name_Ignoring_Case(fileName, "DOOR32.SYS")) return DropFormat::Door32Sys;
  if (Same_Name_Ignoring_Case(fileName, "DOOR.SYS")) return DropFormat::DoorSys;
  if (Same_Name_Ignoring_Case(fileName, "EXITINFO.BBS")) return DropFormat::ExitInfo;
  // The node is a single character, which fixes the length at 12: DORINFO9.DEF is node 9,
  // DORINFOB.DEF node 11, DORINFOZ.DEF node 35. DORINFO0.DEF and DORINFO10.DEF are refused.
  // dorInfoNode is written only for an accepted DORINFO name.
  if (fileName.size() == 12 && Same_Name_Ignoring_Case(fileName.substr(0, 7), "DORINFO") &&
      Same_Name_Ignoring_Case(fileName.substr(8), ".DEF")) {
    const char n = platform::Ascii_Upper(fileName[7]);
    int node = 0;
    if (n >= '1' && n <= '9') node = n - '0';
    if (n >= 'A' && n <= 'Z') node = n - 'A' + 10;
    if (node == 0) return std::nullopt;
    if (dorInfoNode != nullptr) *dorInfoNode = node;
    return DropFormat::DorInfo;
  }
  return std::nullopt;
}

namespace {

bool IsRegularFile(const std::string& path) {
  return platform::Kind_Of_Path(path) == platform::PathKind::Regular;
}

std::optional<DropFileLocation> Candidate(const std::string& folder, const std::string& name) {
  const std::string path = platform::Existing_Name(folder, name);
  if (!IsRegularFile(path)) return std::nullopt;
  DropFileLocation location;
  location.Path = path;
  // The result is dereferenced unchecked, so name must be one FormatOfName accepts; FindDropFile
  // passes only such names.
  location.Format = *FormatOfName(name, &location.DorInfoNode);
  return location;
}

// The reverse of the mapping in FormatOfName, valid for nodes 1 to 35 only: 9 gives '9', 10 gives
// 'A'.
std::string DorInfoName(int node) {
  const char n = static_cast<char>(node <= 9 ? '0' + node : 'A' + node - 10);
  return std::string("DORINFO") + n + ".DEF";
}

// Reads at most ReadLimit bytes; "" or why the file cannot be read.
std::string ReadBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  platform::RegularFileReader file;
  if (const int error = file.Open(path); error != 0)
    return error == platform::NotRegularFile ? "not a regular file" : std::strerror(error);
  std::string why;
  char buffer[8192];
  // A file over the limit is cut without an error. After a failed read, bytes still holds what
  // came before it, so the returned reason must be tested first.
  while (bytes.size() < ReadLimit) {
    int error = 0;
    const long n = file.Read(buffer, sizeof buffer, error);
    if (n < 0) why = std::strerror(error);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return why;
}

std::string CountOf(std::size_t count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// Why Bytes do not parse: every format fails only by being too short.
std::string Shortfall(DropFormat format, std::string_view bytes) {
  // Call this only after a parser has refused the bytes. A parser that gains another reason to
  // fail needs its own message here, or the sysop is told a false line count problem.
  const auto lines = [&](const char* name, std::size_t needed) {
    return "it has " + CountOf(SplitLines(bytes).size(), "line") + ", " + name + " needs at least " +
           std::to_string(needed);
  };
  switch (format) {
    case DropFormat::Door32Sys: return lines("DOOR32.SYS", Door32SysLines);
    case DropFormat::DoorSys: return lines("DOOR.SYS", DoorSysLines);
    case DropFormat::DorInfo: return lines("DORINFOn.DEF", DorInfoLines);
    case DropFormat::ExitInfo: break;
  }
  return "it is " + CountOf(bytes.size(), "byte") + " long, EXITINFO.BBS needs at least " +
         std::to_string(ExitInfoOlderSize);
}

// As a sysop finds it: absolute, without a trailing separator.
std::string Shown(const std::string& path) {
  std::string shown = platform::Absolute_Path(path);
  // A path that is nothing but its root, such as "/", keeps its separator.
  if (shown.size() > platform::Root_Length(shown) && platform::Is_Separator(shown.back())) shown.pop_back();
  return shown;
}

}  // namespace

// The first regular file in this order wins, and a damaged one is not passed over for the next.
// With node 3, DORINFO3.DEF is tried before DORINFO1.DEF; nodes above 35 have no such name and go
// straight to the scan.
std::optional<DropFileLocation> FindDropFile(const std::string& folder, int environmentNode) {
  for (const char* name : {"DOOR32.SYS", "EXITINFO.BBS", "DOOR.SYS"})
    if (auto found = Candidate(folder, name)) return found;
  if (environmentNode >= 1 && environmentNode <= 35)
    if (auto found = Candidate(folder, DorInfoName(environmentNode))) return found;
  for (int node = 1; node <= 35; ++node)
    if (auto found = Candidate(folder, DorInfoName(node))) return found;
  return std::nullopt;
}

int EnvironmentNode() {
  for (const char* variable : {"SBBSNNUM", "TASK"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    // An unusable value, such as 0 or text, does not end the search: the next variable is still
    // tried.
    if (const int node = NodeFrom(value); node != 0) return node;
  }
  return 0;
}

// On return either Data is set, or Error holds a full line for the sysop and Data is empty.
DropFileResult ReadDropFile(const std::string& argument) {
  DropFileResult result;
  std::string given = argument.empty() ? std::string(".") : argument;
  platform::PathKind kind = platform::Kind_Of_Path(given);
  int environmentNode = EnvironmentNode();
  // Hosts whose command line offers the node number rather than a folder ("givro 1 %#")
  // start the door in the node's folder; a number that names no file is that node.
  if (kind == platform::PathKind::Unknown && given.size() <= 3 &&
      given.find_first_not_of("0123456789") == std::string::npos) {
    // A file or folder really named "12" was recognised above and takes precedence. "300" is no
    // node, so it stays a path and is reported as missing.
    if (const int node = NodeFrom(given); node >= 1 && node <= 255) {
      environmentNode = node;
      given = ".";
      kind = platform::Kind_Of_Path(given);
    }
  }
  const bool isFolder = kind == platform::PathKind::Folder;

  std::optional<DropFileLocation> location;
  if (isFolder) {
    location = FindDropFile(given, environmentNode);
    if (!location) {
      result.Error = "givro: no drop file (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS or DORINFO1.DEF) in " + Shown(given);
      return result;
    }
  } else {
    location.emplace();
    const std::string folder = platform::Folder_Part(given);
    const std::string name = given.substr(folder.size());
    // The verdict on the name waits until the path is known to exist, so a mistyped path is
    // reported as missing and not as an unsupported format.
    const auto format = FormatOfName(name, &location->DorInfoNode);
    // Hosts write the name in any letter case.
    location->Path = name.empty() ? given : platform::Existing_Name(folder, name);
    if (int error = 0; platform::Kind_Of_Path(location->Path, &error) == platform::PathKind::Unknown) {
      result.Error = error == ENOENT || error == ENOTDIR
                         ? "givro: the drop file " + Shown(given) + " does not exist (" + std::strerror(error) + ")"
                         : "givro: cannot read the drop file " + Shown(given) + ": " + std::strerror(error);
      return result;
    }
    if (!format) {
      result.Error = "givro: " + Shown(given) +
                     " is not a drop file the door reads (DOOR32.SYS, EXITINFO.BBS, DOOR.SYS or DORINFO1.DEF)";
      return result;
    }
    location->Format = *format;
  }

  std::string bytes;
  std::string why = ReadBytes(location->Path, bytes);
  // Parsing happens only after a clean read, so a read error is not overwritten by a complaint
  // about length.
  if (why.empty() && !(result.Data = ParseDropFile(location->Format, bytes))) why = Shortfall(location->Format, bytes);
  if (!why.empty()) {
    result.Data.reset();
    result.Error = "givro: cannot read the drop file " + Shown(location->Path) + ": " + why;
    return result;
  }
  CallerInfo& caller = result.Data->Caller;
  // DORINFO1.DEF is what single-line hosts write for every node; a higher n names the node.
  if (caller.Node == 0 && location->DorInfoNode > 1) caller.Node = location->DorInfoNode;
  // Whatever is still 0 takes the node from the command line or, failing that, the environment,
  // and 1 as the last resort. A node the file itself gave is never replaced.
  if (caller.Node == 0) caller.Node = environmentNode;
  if (caller.Node == 0) caller.Node = 1;
  return result;
}

}  // namespace doorkit
