#include "queue/transfer_log.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "platform/file_names.h"
#include "platform/same_path.h"

namespace queue {
namespace {

constexpr std::size_t NumberWords = 10;  // letter, 3 figures with units, errors, flows, block

bool Is_Blank(char c) { return c == ' ' || c == '\t'; }

bool Is_Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The next word of Text from At, skipping blanks before it.
std::string_view Next_Word(std::string_view text, std::size_t& at) {
  while (at < text.size() && Is_Blank(text[at])) ++at;
  const std::size_t start = at;
  while (at < text.size() && !Is_Blank(text[at])) ++at;
  // Empty at the end of the text, which the parser takes as a missing word. At stays on the blank
  // behind the word, where the path check looks for it.
  return text.substr(start, at - start);
}

template <typename Number>
bool To_Number(std::string_view word, Number& value) {
  // The whole word must be used up, so "12x" fails, as does a figure too large for Number.
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc() && end == word.data() + word.size();
}

// Text without a trailing blank and serial number (-1, 0 or any other integer); nothing
// when it does not end in one.
std::optional<std::string_view> Without_Serial(std::string_view text) {
  const std::size_t blank = text.find_last_of(" \t");
  if (blank == std::string_view::npos) return std::nullopt;
  std::string_view serial = text.substr(blank + 1);
  if (serial.starts_with('-')) serial.remove_prefix(1);
  if (serial.empty() || serial.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return text.substr(0, blank);
}

std::string_view Name_Part(std::string_view path) { return path.substr(platform::Folder_Part(path).size()); }

// Paths as this system compares them: on Windows a driver may log them in capitals.
std::optional<std::size_t> Given_Path(std::string_view text, const std::vector<std::string>& given) {
  for (std::size_t i = 0; i < given.size(); ++i)
    if (platform::Same_Path(given[i], text)) return i;
  return std::nullopt;
}

// The one given path whose name is Text; nothing when none is, or several different ones.
std::optional<std::size_t> Given_Name(std::string_view text, const std::vector<std::string>& given) {
  if (text.empty() || std::ranges::any_of(text, platform::Is_Separator)) return std::nullopt;
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!platform::Same_Path(Name_Part(given[i]), text)) continue;
    if (found && !platform::Same_Path(given[*found], given[i])) return std::nullopt;
    if (!found) found = i;
  }
  return found;
}

}  // namespace

std::string Format_Transfer_Log_Line(const TransferLogLine& line) {
  char figures[128];
  std::snprintf(figures, sizeof figures, "%c %6llu %5lu bps %4lu cps %3lu errors %5d %4lu ", line.Status,
                static_cast<unsigned long long>(line.Bytes), static_cast<unsigned long>(line.Speed),
                static_cast<unsigned long>(line.Cps), static_cast<unsigned long>(line.Errors), 0,
                static_cast<unsigned long>(line.BlockSize));
  return figures + line.Rest;
}

std::string Path_And_Serial(std::string_view path) {
  return std::string(path) + " " + std::to_string(NoSerialNumber);
}

std::optional<TransferLogLine> Parse_Transfer_Log_Line(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  std::size_t at = 0;
  std::string_view words[NumberWords];
  for (std::string_view& word : words) {
    word = Next_Word(text, at);
    if (word.empty()) return std::nullopt;
  }
  TransferLogLine line;
  std::uint32_t flows = 0;
  if (words[0].size() != 1 || !Is_Letter(words[0][0]) || !To_Number(words[1], line.Bytes) ||
      !To_Number(words[2], line.Speed) || words[3] != "bps" || !To_Number(words[4], line.Cps) ||
      words[5] != "cps" || !To_Number(words[6], line.Errors) || words[7] != "errors" ||
      !To_Number(words[8], flows) || !To_Number(words[9], line.BlockSize))
    return std::nullopt;
  // One blank separates the figures from the rest, which may hold blanks of its own.
  if (at + 1 >= text.size() || !Is_Blank(text[at])) return std::nullopt;
  line.Status = words[0][0];
  line.Rest = std::string(text.substr(at + 1));
  return line;
}

std::vector<TransferLogLine> Parse_Transfer_Log(std::string_view text) {
  std::vector<TransferLogLine> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view one = text.substr(0, end);
    if (auto line = Parse_Transfer_Log_Line(one)) lines.push_back(std::move(*line));
    // A last line without a line feed has been parsed by now.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

SerialForm Serial_Form_Of(const std::vector<TransferLogLine>& lines) {
  if (lines.size() < 2) return SerialForm::Unknown;
  std::string_view serial;
  for (const TransferLogLine& line : lines) {
    const std::optional<std::string_view> withoutSerial = Without_Serial(line.Rest);
    if (!withoutSerial) return SerialForm::NotWritten;
    const std::string_view last = std::string_view(line.Rest).substr(withoutSerial->size() + 1);
    if (!serial.empty() && last != serial) return SerialForm::NotWritten;
    serial = last;
  }
  return SerialForm::Written;
}

std::optional<std::size_t> Named_File(std::string_view rest, const std::vector<std::string>& given,
                                      SerialForm form) {
  // A path holds a slash and a name does not, so at most one of the two matches each text.
  const auto named = [&given](std::string_view text) {
    if (const auto file = Given_Path(text, given)) return file;
    return Given_Name(text, given);
  };
  const std::optional<std::size_t> asItStands = named(rest);
  const std::optional<std::string_view> withoutSerial = Without_Serial(rest);
  const std::optional<std::size_t> lessLastWord = withoutSerial ? named(*withoutSerial) : std::nullopt;
  if (!asItStands || !lessLastWord || platform::Same_Path(given[*asItStands], given[*lessLastWord]))
    return asItStands ? asItStands : lessLastWord;
  // Two offered files, one ending in what may be a serial number: only the log's form
  // tells them apart, and a guess would take one file's entry out for the other's send.
  switch (form) {
    case SerialForm::Written:
      return lessLastWord;
    case SerialForm::NotWritten:
      return asItStands;
    case SerialForm::Unknown:
      break;
  }
  return std::nullopt;
}

FileResult Result_Of(const TransferLogLine& line, std::optional<std::uint64_t> fileBytes) {
  switch (line.Status) {
    case TransferSkipped:
      return FileResult::Skipped;
    case TransferError:
    case 'e':
    case TransferCarrierLost:
    case 'l':
      return FileResult::NotSent;
    default:
      // Drivers that write a sent line for a file they never got to send.
      if (line.Bytes == 0 && fileBytes.value_or(0) > 0) return FileResult::NotSent;
      return FileResult::Sent;
  }
}

}  // namespace queue
