// The files of a send as the system opens them: each one when the sender comes to it,
// read-only, and only a regular file. POSIX follows links (sysops queue links); Windows
// opens each shared with every other reader, writer and renamer, so that a sysop may
// replace a file while a caller downloads it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/dsz/zmodem_session.h"

namespace dsz {

class FileReader final : public SessionFiles {
 public:
  explicit FileReader(std::vector<std::string> paths);
  ~FileReader() override;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The name the receiver is given is the path's last part, its bytes as they are.
  std::optional<zmodem::FileInfo> Open(std::size_t index) override;
  std::int64_t Read(std::uint64_t offset, std::uint8_t* data, std::size_t size) override;
  std::string Failure() const override { return Failure_; }

 private:
  void Close();

  std::vector<std::string> Paths_;
  std::intptr_t File_ = -1;  // the open file's descriptor or handle; -1 for none
  std::string Failure_;
};

}  // namespace dsz
