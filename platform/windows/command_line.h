// The one command-line string a Windows program receives, made from separate words so that
// the program's C runtime splits it back into exactly those words.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Word as the runtime reads one argument: as it is when it holds no blank, tab, newline or
// quote and is not empty; else in quotes, with a quote's preceding backslashes doubled and
// the quote escaped, and backslashes before the closing quote doubled.
std::string Quote_Argument(const std::string& word);

// The program's path in quotes (argv[0] knows no escapes; a path holds no quote), then
// each argument quoted, separated by single blanks.
std::string Command_Line(const std::string& program, const std::vector<std::string>& args);

}  // namespace platform
