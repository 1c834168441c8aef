// What lrzsz's sz tells on its standard error when run with -vv, read as it arrives, so
// that each file's result is known the moment sz has decided it. sz works through its
// arguments in order and says, for each one, one of:
//
//   sz: cannot open NAME: REASON          not tried: it cannot be read
//   sz: is not a file: NAME               not tried: a folder or a device
//   Sending: BASENAME                     tried; then, for that file, one of
//     \rBytes Sent:  N/  TOTAL   BPS:B ETA MM:SS   progress (many of them)
//     \rBytes Sent:  N   BPS:B   \n                sent whole and acknowledged
//     sz: skipped: NAME                           refused by the receiver (it has the
//                                                 file, or will not take it)
//
// and nothing more for a file it was sending when the session broke off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dsz {

struct FileOutcome {
  std::size_t File = 0;  // index into the names given to sz
  char Status = 'E';     // queue::TransferSent, TransferSkipped, TransferError or TransferCarrierLost
  std::uint64_t Bytes = 0;
  std::uint32_t Cps = 0;
};

class SzMessageReader {
 public:
  // Files are the names exactly as they were passed to sz, in that order.
  explicit SzMessageReader(std::vector<std::string> files);

  // Takes the next bytes of sz's messages and returns the outcomes they settle, in order.
  // Passed gets the messages worth keeping for the sysop: all but the progress reports.
  std::vector<FileOutcome> Feed(std::string_view bytes, std::string& passed);

  // sz has ended. The file it was still sending, if any, did not arrive: it is the line's
  // loss when LineLost, else an error. Files it never came to have no outcome.
  std::vector<FileOutcome> Finish(bool lineLost, std::string& passed);

 private:
  void Take_Message(std::string_view text, std::vector<FileOutcome>& settled);
  // The first file from Next_ on that the text matches; Files_.size() when none does.
  std::size_t Find_File(std::string_view text, bool (*matches)(std::string_view, std::string_view)) const;
  void Settle_Before(std::size_t file, std::vector<FileOutcome>& settled);

  std::vector<std::string> Files_;
  std::size_t Next_ = 0;  // the first file sz has not come to yet
  std::optional<FileOutcome> Current_;  // the file being sent
  std::string Partial_;  // a message not yet ended by CR or LF
};

}  // namespace dsz
