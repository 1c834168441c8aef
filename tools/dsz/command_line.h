// The protocol driver's command line as BBS software and sysops write it:
//   dsz [port N] [speed N] sz NAME...
// where a NAME of the form @LIST names a file list. Only sending is offered; the port and
// speed are the caller's line, which here is always standard input and output.
#pragma once

#include <string>
#include <vector>

namespace dsz {

struct SendItem {
  bool IsList = false;  // Name is a file list (written @Name), else a file to send
  std::string Name;
};

struct CommandLine {
  bool Ok = false;
  std::string Error;  // why the words were refused
  std::vector<SendItem> Items;  // in the order given
};

// Args are the words after the program name. Words before "sz" are the line settings,
// matched without regard to case; every word after it is a name, taken literally.
CommandLine Parse_Command_Line(const std::vector<std::string>& args);

// The words after sz's program name that send Files in binary, quietly, each file as one
// argument that sz never reads as an option.
std::vector<std::string> Sz_Arguments(const std::vector<std::string>& files);

// The usage text shown with a refused command line.
extern const char* const UsageText;

}  // namespace dsz
