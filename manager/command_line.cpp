/*
 * Parses the words after the program's name and hands them to one of four queue commands.
 * Run_Command_Line first has Split_Words sort the words into a command, its options and its
 * operands, then checks that these fit together, then resolves the door folder, and only then
 * calls the command. Each step returns a status where zero means go on, and the first nonzero one
 * ends the run with its text already in the streams' Err. So a wrongly typed line is refused
 * before the folder is looked at or a queue command runs.
 */
#include "manager/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/file_names.h"

namespace manager {

const char* const CommandSynopsis =
    "       givromgr [--dir DIR] list [--json]\n"
    "       givromgr [--dir DIR] add --user NAME [--delete-after-sent] [--no-untag] FILE...\n"
    "       givromgr [--dir DIR] remove --user NAME [--file PATH]\n"
    "       givromgr [--dir DIR] waiting NAME\n";

namespace {

struct OptionRule {
  std::string_view Name;
  bool TakesValue;
  // Belongs_To splits this at single blanks, so a new rule must not put two blanks in a row or one
  // at either end.
  std::string_view Commands;  // the commands it belongs to, blank-separated; empty: all
};

constexpr OptionRule Options[] = {
    {"--dir", true, ""},
    {"--json", false, "list"},
    {"--user", true, "add remove"},
    {"--delete-after-sent", false, "add"},
    {"--no-untag", false, "add"},
    {"--file", true, "remove"},
};

struct CommandWords {
  std::string Command;
  // Split_Words stores only names found in Options, and each at most once; the later lookups rely
  // on both.
  std::vector<std::pair<std::string, std::string>> Given;  // option name, value
  std::vector<std::string> Operands;
};

// Returns the status as well as writing the text, so a caller can report and leave in one
// statement.
int Usage_Error(CommandStreams& streams, const std::string& reason) {
  streams.Err += "givromgr: " + reason + "\nUsage: givromgr [--help | --version]\n" + CommandSynopsis +
                 "Try 'givromgr --help' for more.\n";
  return CommandUsage;
}

const OptionRule* Find_Option(std::string_view name) {
  for (const OptionRule& rule : Options)
    if (rule.Name == name) return &rule;
  return nullptr;
}

// Compares whole words, so a command that is merely part of another would not match. For "add
// remove" and the command remove, the first pass compares "add", the second is left with "remove",
// finds no further blank and compares all of it.
bool Belongs_To(const OptionRule& rule, const std::string& command) {
  if (rule.Commands.empty()) return true;
  std::string_view rest = rule.Commands;
  while (!rest.empty()) {
    const std::size_t blank = rest.find(' ');
    if (rest.substr(0, blank) == command) return true;
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank + 1);
  }
  return false;
}

// Options may come before or after the command; "--" ends them, so a file may start with '-'.
int Split_Words(const std::vector<std::string>& args, CommandWords& words, CommandStreams& streams) {
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      // After "--" a word is an operand even when no command has been seen, so "-- list" leaves
      // Command empty and is refused by the caller.
      if (words.Command.empty() && !optionsEnded) {
        words.Command = arg;
      } else {
        words.Operands.push_back(arg);
      }
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // Without '=' the position is npos and substr takes the whole word as the name; "--user=A=B"
    // splits at the first '=' and gives the value "A=B".
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRule* rule = Find_Option(name);
    if (rule == nullptr) return Usage_Error(streams, "unknown option '" + name + "'");
    std::string value;
    if (rule->TakesValue) {
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // The next word is taken whatever it looks like: "--user --json" sets the user to
        // "--json". Advancing i keeps the loop from reading it again.
        value = args[++i];
      } else {
        return Usage_Error(streams, "option " + name + " needs a value");
      }
    } else if (equals != std::string::npos) {
      return Usage_Error(streams, "option " + name + " takes no value");
    }
    for (const auto& [given, _] : words.Given)
      if (given == name) return Usage_Error(streams, "option " + name + " is given twice");
    words.Given.emplace_back(name, value);
  }
  return CommandDone;
}

// An option without a value is stored with an empty string, so nullopt means "not given" and an
// empty string does not.
std::optional<std::string> Value_Of(const CommandWords& words, std::string_view name) {
  for (const auto& [given, value] : words.Given)
    if (given == name) return value;
  return std::nullopt;
}

bool Has(const CommandWords& words, std::string_view name) { return Value_Of(words, name).has_value(); }

// The door folder as a prefix; "" for the current folder.
int Door_Folder(const CommandWords& words, std::string& folder, CommandStreams& streams) {
  const std::optional<std::string> dir = Value_Of(words, "--dir");
  folder.clear();
  if (!dir) return CommandDone;
  if (dir->empty()) return Usage_Error(streams, "option --dir needs a folder");
  // stat follows symbolic links, so a link to a folder is accepted as the folder.
  struct stat st {};
  if (stat(dir->c_str(), &st) != 0) {
    streams.Err += "givromgr: " + *dir + ": " + std::strerror(errno) + "\n";
    return CommandFailed;
  }
  if (!S_ISDIR(st.st_mode)) {
    streams.Err += "givromgr: " + *dir + ": not a folder\n";
    return CommandFailed;
  }
  folder = platform::With_Separator(*dir);
  return CommandDone;
}

}  // namespace

int Run_Command_Line(const std::vector<std::string>& args, CommandStreams& streams) {
  CommandWords words;
  if (const int status = Split_Words(args, words, streams)) return status;
  const std::string& command = words.Command;
  if (command.empty()) return Usage_Error(streams, "a command is needed: list, add, remove or waiting");
  if (command != "list" && command != "add" && command != "remove" && command != "waiting")
    return Usage_Error(streams, "unknown command '" + command + "'");
  // Find_Option cannot return null here, because Split_Words has already refused names outside the
  // table.
  for (const auto& [name, _] : words.Given)
    if (!Belongs_To(*Find_Option(name), command))
      return Usage_Error(streams, "option " + name + " does not go with " + command);

  const std::size_t operands = words.Operands.size();
  if (command == "list" || command == "remove") {
    if (operands > 0) return Usage_Error(streams, command + " takes no operand ('" + words.Operands[0] + "')");
  }
  if ((command == "add" || command == "remove") && !Has(words, "--user"))
    return Usage_Error(streams, command + " needs --user NAME");
  if (command == "add" && operands == 0) return Usage_Error(streams, "add needs at least one FILE");
  if (command == "waiting" && operands != 1) return Usage_Error(streams, "waiting needs one NAME");

  std::string folder;
  if (const int status = Door_Folder(words, folder, streams)) return status;

  if (command == "list") return List_Queue(folder, Has(words, "--json"), streams);
  if (command == "add") {
    AddRequest request;
    request.User = *Value_Of(words, "--user");
    request.DeleteAfterSent = Has(words, "--delete-after-sent");
    request.CanUntag = !Has(words, "--no-untag");
    request.Files = words.Operands;
    return Add_Entries(folder, request, streams);
  }
  // Without --file the last argument but one is nullopt, which keeps "no path given" apart from an
  // empty path.
  if (command == "remove") return Remove_Entries(folder, *Value_Of(words, "--user"), Value_Of(words, "--file"), streams);
  // Only waiting is left here, and its single operand was checked above.
  return Count_Waiting_Entries(folder, words.Operands[0], streams);
}

}  // namespace manager
