// The protocol driver's command line as BBS software and sysops write it:
//   dsz [port N] [speed N] [handle N] sz NAME...
// where a NAME of the form @LIST names a file list. Only sending is offered. The port is
// not used; the caller's line is standard input and output, or on Windows the inherited
// socket or COM handle that "handle N" (or DSZ_HANDLE) names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dsz {

struct SendItem {
  bool IsList = false;  // Name is a file list (written @Name), else a file to send
  std::string Name;
};

enum class Request { Send, Help, Version };

struct CommandLine {
  bool Ok = false;
  std::string Error;  // why the words were refused
  Request Asked = Request::Send;
  std::vector<SendItem> Items;  // in the order given
  std::uint32_t Speed = 0;  // from "speed N" when N is a number, else 0
  std::optional<std::uint64_t> Handle;  // from "handle N"
};

// Args are the words after the program name. A first word -h, --help or --version asks
// for that alone. Words before "sz" are the line settings, matched without regard to case;
// every word after it is a name, taken literally.
CommandLine Parse_Command_Line(const std::vector<std::string>& args);

struct SzOptions {
  bool Escape = false;   // escape every control character, for lines that rewrite them
  bool Verbose = false;  // tell each file's result on standard error, instead of quiet
};

// The words after sz's program name that send Files in binary, each file as one argument
// that sz never reads as an option or as its standard input.
std::vector<std::string> Sz_Arguments(const std::vector<std::string>& files, SzOptions options = {});

// The usage text shown with a refused command line and for --help.
extern const char* const UsageText;

}  // namespace dsz
