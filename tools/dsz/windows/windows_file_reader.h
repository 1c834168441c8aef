// The files of a send as Windows opens them: each one when the sender comes to it,
// read-only, shared with every other reader, writer and renamer (a sysop may replace a file
// while a caller downloads it), and only when it is a file on disk.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tools/dsz/zmodem_session.h"

namespace dsz {

class WindowsFileReader final : public SessionFiles {
 public:
  explicit WindowsFileReader(std::vector<std::string> paths);
  ~WindowsFileReader() override;
  WindowsFileReader(const WindowsFileReader&) = delete;
  WindowsFileReader& operator=(const WindowsFileReader&) = delete;

  // The name the receiver is given is the path's last part, its bytes as they are.
  std::optional<zmodem::FileInfo> Open(std::size_t index) override;
  std::int64_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override;
  std::string Failure() const override { return Failure_; }

 private:
  void Close();

  std::vector<std::string> Paths_;
  HANDLE File_ = INVALID_HANDLE_VALUE;
  std::string Failure_;
};

}  // namespace dsz
