// The files of a send as a POSIX system opens them: each one when the sender comes to it,
// read-only, following links (sysops queue links), and only when it is a regular file.
#pragma once

#include <string>
#include <vector>

#include "tools/dsz/zmodem_session.h"

namespace dsz {

class PosixFileReader final : public SessionFiles {
 public:
  explicit PosixFileReader(std::vector<std::string> paths);
  ~PosixFileReader() override;
  PosixFileReader(const PosixFileReader&) = delete;
  PosixFileReader& operator=(const PosixFileReader&) = delete;

  // The name the receiver is given is the path's last part, its bytes as they are.
  std::optional<zmodem::FileInfo> Open(std::size_t index) override;
  std::int64_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override;
  std::string Failure() const override { return Failure_; }

 private:
  void Close();

  std::vector<std::string> Paths_;
  int Fd_ = -1;
  std::string Failure_;
};

}  // namespace dsz
