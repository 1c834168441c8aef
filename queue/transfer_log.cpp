/*
 * Formats transfer log lines and parses them back. Parse_Transfer_Log cuts the text at line feeds
 * and hands each piece to Parse_Transfer_Log_Line, which takes ten words, checks the figures and
 * their units, and keeps the rest as the path. A line that fails a check is left out and the pass
 * goes on.
 */
#include "queue/transfer_log.h"

#include <charconv>
#include <cstdio>

namespace queue {
namespace {

constexpr std::size_t NumberWords = 10;  // letter, 3 figures with units, errors, flows, block

bool Is_Blank(char c) { return c == ' ' || c == '\t'; }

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

}  // namespace

std::string Format_Transfer_Log_Line(const TransferLogLine& line) {
  char figures[128];
  // The widths are minimums: a longer figure widens the line and is not cut. Even the largest
  // values need only 82 characters. The closing blank is the one the parser expects before the
  // path.
  std::snprintf(figures, sizeof figures, "%c %6llu %5lu bps %4lu cps %3lu errors %5d %4d ", line.Status,
                static_cast<unsigned long long>(line.Bytes), static_cast<unsigned long>(line.Speed),
                static_cast<unsigned long>(line.Cps), static_cast<unsigned long>(line.Errors), 0, 1024);
  return figures + line.Path;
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
  std::uint32_t flows = 0, block = 0;
  if (words[0].size() != 1 || !To_Number(words[1], line.Bytes) || !To_Number(words[2], line.Speed) ||
      words[3] != "bps" || !To_Number(words[4], line.Cps) || words[5] != "cps" ||
      !To_Number(words[6], line.Errors) || words[7] != "errors" || !To_Number(words[8], flows) ||
      !To_Number(words[9], block))
    return std::nullopt;
  // One blank separates the figures from the path, which may hold blanks of its own.
  if (at + 1 >= text.size() || !Is_Blank(text[at])) return std::nullopt;
  line.Status = words[0][0];
  line.Path = std::string(text.substr(at + 1));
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

bool Was_Sent(char status) { return status >= 'A' && status <= 'Z' && status != TransferError && status != TransferCarrierLost; }

}  // namespace queue
