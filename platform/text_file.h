// Text files as both programs write and read them: lines end in CR LF when written;
// CR LF or LF alone are accepted when read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class TextFileWriter {
 public:
  TextFileWriter() = default;
  ~TextFileWriter();
  TextFileWriter(const TextFileWriter&) = delete;
  TextFileWriter& operator=(const TextFileWriter&) = delete;

  // Creates the file anew (an existing one is emptied); 0 or a DOS error number.
  int Create(const std::string& path);
  // Writes Line followed by CR LF.
  int Write_Line(std::string_view line);
  int Close();
  bool Is_Open() const { return Fd_ >= 0; }

 private:
  int Fd_ = -1;
  std::string Path_;
};

// Reads the whole of a text file as a file of a shared folder (Open_Descriptor: trusted
// links only, never waiting on a FIFO). 0 or a DOS error number.
int Read_Text_File(const std::string& path, std::string& text);

// Reads every line of a text file, without its line end (CR LF or LF; a last line without
// one counts). 0 or a DOS error number.
int Read_Text_Lines(const std::string& path, std::vector<std::string>& lines);

}  // namespace platform
