// The file list handed to the protocol driver: one file name per line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dsz {

struct FileList {
  bool Ok = false;
  std::string Error;  // why the list was refused
  std::vector<std::string> Files;
};

// Lines end in CR LF or LF; the last may have no end. Empty lines are skipped; every
// other line is one file name exactly as written, spaces and quotes included.
FileList Parse_File_List(std::string_view text);

// Reads and parses the list at Path; Error names the file and the reason.
FileList Read_File_List(const std::string& path);

}  // namespace dsz
