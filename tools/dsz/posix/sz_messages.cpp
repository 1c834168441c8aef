#include "tools/dsz/posix/sz_messages.h"

#include <cctype>
#include <charconv>

#include "queue/transfer_log.h"

namespace dsz {
namespace {

struct ByteReport {
  bool Progress = false;  // "N/ TOTAL": the file is still going
  std::uint64_t Bytes = 0;
  std::uint32_t Cps = 0;
  std::size_t Rest = 0;  // where text after the report starts, such as sz's last words
};

void Skip_Blanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && text[at] == ' ') ++at;
}

template <typename Number>
bool Read_Number(std::string_view text, std::size_t& at, Number& value) {
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (error != std::errc()) return false;
  at = static_cast<std::size_t>(end - text.data());
  return true;
}

// "Bytes Sent:%7ld/%7ld   BPS:%-8ld ETA ..." or, once the file is acknowledged,
// "Bytes Sent:%7ld   BPS:%-8ld". BPS is sz's bytes per second; a count too wide for its
// field follows the colon without a blank.
std::optional<ByteReport> Read_Byte_Report(std::string_view text) {
  constexpr std::string_view Head = "Bytes Sent:";
  if (!text.starts_with(Head)) return std::nullopt;
  ByteReport report;
  std::size_t at = Head.size();
  Skip_Blanks(text, at);
  if (!Read_Number(text, at, report.Bytes)) return std::nullopt;
  if (at < text.size() && text[at] == '/') {
    report.Progress = true;
    ++at;
    Skip_Blanks(text, at);
    std::uint64_t total = 0;
    if (!Read_Number(text, at, total)) return std::nullopt;
  }
  Skip_Blanks(text, at);
  if (text.substr(at, 4) != "BPS:") return std::nullopt;
  at += 4;
  std::uint64_t bps = 0;
  if (!Read_Number(text, at, bps)) return std::nullopt;
  report.Cps = bps > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(bps);
  Skip_Blanks(text, at);
  if (report.Progress && text.substr(at, 4) == "ETA ") {
    at += 4;
    while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == ':')) ++at;
    Skip_Blanks(text, at);
  }
  report.Rest = at;
  return report;
}

// The name sz announces: the file's own name without its folder.
bool Is_Announced(std::string_view text, std::string_view file) {
  const std::size_t slash = file.rfind('/');
  return text == (slash == std::string_view::npos ? file : file.substr(slash + 1));
}

bool Cannot_Be_Opened(std::string_view text, std::string_view file) {
  return text.find("cannot open " + std::string(file) + ": ") != std::string_view::npos;
}

bool Is_Not_A_File(std::string_view text, std::string_view file) {
  return text.ends_with(": is not a file: " + std::string(file));
}

}  // namespace

SzMessageReader::SzMessageReader(std::vector<std::string> files) : Files_(std::move(files)) {}

std::vector<FileOutcome> SzMessageReader::Feed(std::string_view bytes, std::string& passed) {
  std::vector<FileOutcome> settled;
  for (const char c : bytes) {
    if (c != '\r' && c != '\n') {
      Partial_ += c;
      continue;
    }
    const std::optional<ByteReport> report = Read_Byte_Report(Partial_);
    // Progress comes once a block: a long file would fill the sysop's file with it. What
    // sz writes right after one, before a line end, is kept.
    if (!report || !report->Progress) {
      passed += Partial_;
      passed += c;
    } else if (report->Rest < Partial_.size()) {
      passed.append(Partial_, report->Rest);
      passed += c;
    }
    Take_Message(Partial_, settled);
    Partial_.clear();
  }
  return settled;
}

std::vector<FileOutcome> SzMessageReader::Finish(bool lineLost, std::string& passed) {
  std::vector<FileOutcome> settled;
  if (!Partial_.empty()) {
    passed += Partial_;
    Take_Message(Partial_, settled);
    Partial_.clear();
  }
  if (Current_) {
    Current_->Status = lineLost ? queue::TransferCarrierLost : queue::TransferError;
    settled.push_back(*Current_);
    Current_.reset();
  }
  return settled;
}

std::size_t SzMessageReader::Find_File(std::string_view text,
                                       bool (*matches)(std::string_view, std::string_view)) const {
  for (std::size_t file = Next_; file < Files_.size(); ++file) {
    if (matches(text, Files_[file])) return file;
  }
  return Files_.size();
}

void SzMessageReader::Settle_Before(std::size_t file, std::vector<FileOutcome>& settled) {
  if (Current_) {
    settled.push_back(*Current_);
    Current_.reset();
  }
  // sz passed over these without a word: they did not go.
  for (; Next_ < file && Next_ < Files_.size(); ++Next_) settled.push_back({Next_, queue::TransferError, 0, 0});
}

void SzMessageReader::Take_Message(std::string_view text, std::vector<FileOutcome>& settled) {
  // sz writes its next words right after a progress report, a skip among them.
  while (const std::optional<ByteReport> report = Read_Byte_Report(text)) {
    if (Current_) {
      Current_->Bytes = report->Bytes;
      Current_->Cps = report->Cps;
      if (!report->Progress) {
        Current_->Status = queue::TransferSent;
        settled.push_back(*Current_);
        Current_.reset();
      }
    }
    text.remove_prefix(report->Rest);
    if (text.empty()) return;
  }

  constexpr std::string_view Sending = "Sending: ";
  if (text.starts_with(Sending)) {
    if (Next_ >= Files_.size()) return;
    std::size_t file = Find_File(text.substr(Sending.size()), Is_Announced);
    if (file == Files_.size()) file = Next_;  // a name sz changed on the way: take the order
    Settle_Before(file, settled);
    Current_ = FileOutcome{file, queue::TransferError, 0, 0};
    Next_ = file + 1;
    return;
  }

  if (Current_ && text.ends_with("skipped: " + Files_[Current_->File])) {
    Current_->Status = queue::TransferSkipped;
    settled.push_back(*Current_);
    Current_.reset();
    return;
  }

  std::size_t file = Find_File(text, Cannot_Be_Opened);
  if (file == Files_.size()) file = Find_File(text, Is_Not_A_File);
  if (file == Files_.size()) return;
  Settle_Before(file, settled);
  settled.push_back({file, queue::TransferError, 0, 0});
  Next_ = file + 1;
}

}  // namespace dsz
