/*
 * Turns the words after the program's name into one operation on a door folder's queue.
 * Split_Words sorts them into a command, options and operands by the Options table, and
 * Run_Command_Line checks the combination against the command before Door_Folder resolves and
 * checks the folder. Only then does the matching function for list, add, remove or waiting run. A
 * mistake in the words therefore ends with CommandUsage before the file system is looked at. Text
 * is collected in the caller's CommandStreams, and the returned int is the exit status.
 */
#include "manager/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/file_names.h"
#include "platform/record_file.h"
#include "queue/records.h"

namespace manager {

namespace {

struct CommandRule {
  std::string_view Name;
  std::string_view Synopsis;  // what follows "givromgr [--dir DIR] "
  std::string_view Help;
};

// Feeds the usage lines, the help texts and the lookup of a command. A new row makes a name known
// but does not run it: Run_Command_Line needs its own branch too, since its last return takes
// whatever is left as "waiting".
constexpr CommandRule Commands[] = {
    {"list", "list [--json]",
     "Prints the queue, one line per entry, fields separated by tabs: number (from 1), user,\n"
     "delete-after-sent and can-untag (1 or 0), path. In a path a control character shows as\n"
     "\\xHH and a backslash as \\\\.\n"
     "  --json               an array of objects with index, file, user, delete_after_sent\n"
     "                       and can_untag; a path that is not UTF-8 also has file_bytes,\n"
     "                       its bytes in hexadecimal.\n"},
    {"add", "add --user NAME [--delete-after-sent] [--no-untag] FILE...",
     "Queues every FILE for the caller NAME at the end of the queue: all of them or none.\n"
     "Each FILE is made absolute and must be a regular file with a path of at most 128\n"
     "bytes and no control character. Prints nothing.\n"
     "  --user NAME          the caller, at most 35 characters; a-z are stored in capitals\n"
     "  --delete-after-sent  delete each file once the caller has it\n"
     "  --no-untag           the caller cannot untag them\n"},
    {"remove", "remove --user NAME [--file PATH]",
     "Removes every entry queued for the caller NAME, matched as the door matches names\n"
     "(both upper-cased, whole names), and prints how many went.\n"
     "  --user NAME          the caller whose entries go\n"
     "  --file PATH          only the entries for this file (made absolute)\n"},
    {"waiting", "waiting NAME [--handle HANDLE]",
     "Prints how many files the door would offer the caller NAME over their calls: the\n"
     "entries queued under the name or the handle, as the door matches them.\n"
     "  --handle HANDLE      the caller's handle; without it the name stands for both\n"},
};

// The seven blanks put each line under the first one of the usage, which begins with the seven
// characters "Usage: ".
std::string Synopsis_Lines() {
  std::string lines;
  for (const CommandRule& rule : Commands) lines += "       givromgr [--dir DIR] " + std::string(rule.Synopsis) + "\n";
  return lines;
}

// Owns the characters that CommandSynopsis points to, so it must stay defined before it and
// unchanged. Both are filled during start-up, so initialisers in other source files must not read
// CommandSynopsis.
const std::string SynopsisLines = Synopsis_Lines();

// Matches the whole name with case respected and gives a pointer into the static table, or nullptr
// for an unknown command.
const CommandRule* Find_Command(std::string_view name) {
  for (const CommandRule& rule : Commands)
    if (rule.Name == name) return &rule;
  return nullptr;
}

std::string Command_Help(const CommandRule& rule) {
  return "Usage: givromgr [--dir DIR] " + std::string(rule.Synopsis) + "\n" + std::string(rule.Help) +
         "  --dir DIR            the door folder, which holds GIVRO.CFG; the current folder\n"
         "                       without it\n"
         "Exit status: 0 done, 1 failed with a one-line reason on standard error and nothing\n"
         "changed, 2 for a usage error.\n";
}

}  // namespace

const char* const CommandSynopsis = SynopsisLines.c_str();

namespace {

// One option as Split_Words accepts it. TakesValue decides whether a value is demanded or refused;
// Commands is checked later, once the command is known, because options may precede it.
struct OptionRule {
  std::string_view Name;
  bool TakesValue;
  std::string_view Commands;  // the commands it belongs to, blank-separated; empty: all
};

constexpr OptionRule Options[] = {
    {"--dir", true, ""},
    {"--help", false, ""},
    {"-h", false, ""},
    {"--json", false, "list"},
    {"--user", true, "add remove"},
    {"--delete-after-sent", false, "add"},
    {"--no-untag", false, "add"},
    {"--file", true, "remove"},
    {"--handle", true, "waiting"},
};

// What a usage error ends with and a --help without a command prints.
std::string Short_Usage() {
  return std::string("Usage: givromgr [--help | --version]\n") + CommandSynopsis +
         "Try 'givromgr --help', or 'givromgr COMMAND --help', for more.\n";
}

// Filled by Split_Words. Given holds only names found in Options, each at most once, with an empty
// value for an option that takes none.
struct CommandWords {
  std::string Command;
  std::vector<std::pair<std::string, std::string>> Given;  // option name, value
  std::vector<std::string> Operands;
};

// Returns the status as well as writing the text, so a caller can report and leave in one return
// statement.
int Usage_Error(CommandStreams& streams, const std::string& reason) {
  streams.Err += "givromgr: " + reason + "\n" + Short_Usage();
  return CommandUsage;
}

const OptionRule* Find_Option(std::string_view name) {
  for (const OptionRule& rule : Options)
    if (rule.Name == name) return &rule;
  return nullptr;
}

// Compares whole words, one per pass. For "add remove" and the command "remove", the first pass
// compares "add" and leaves "remove"; the second finds no further blank, so it compares all that
// remains.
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
    // The test for an empty word must come before arg[0] is looked at. A lone "-" counts as an
    // ordinary word, not an option.
    if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
      // Only a word before "--" can become the command: "givromgr -- list" leaves Command empty
      // and makes "list" an operand.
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
    // Splits at the first '=' only, so "--file=a=b" gives the name "--file" and the value "a=b".
    // Without '=' the position is npos and substr returns the whole word.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const OptionRule* rule = Find_Option(name);
    if (rule == nullptr) return Usage_Error(streams, "unknown option '" + name + "'");
    std::string value;
    if (rule->TakesValue) {
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        // Takes the next word whatever it looks like, even one that starts with '-', and moves the
        // index so that the loop does not read it again.
        value = args[++i];
      } else {
        return Usage_Error(streams, "option " + name + " needs a value");
      }
    } else if (equals != std::string::npos) {
      return Usage_Error(streams, "option " + name + " takes no value");
    }
    // Names are compared as written, so "-h" and "--help" may stand together while a second
    // "--user" is refused.
    for (const auto& [given, _] : words.Given)
      if (given == name) return Usage_Error(streams, "option " + name + " is given twice");
    words.Given.emplace_back(name, value);
  }
  return CommandDone;
}

// An absent option gives nullopt, while one given as "--user=" or without a value gives an empty
// string. Has depends on that difference.
std::optional<std::string> Value_Of(const CommandWords& words, std::string_view name) {
  for (const auto& [given, value] : words.Given)
    if (given == name) return value;
  return std::nullopt;
}

bool Has(const CommandWords& words, std::string_view name) { return Value_Of(words, name).has_value(); }

// The door folder as a prefix. The current folder is given by its whole path, so that every
// message names the file the sysop has to change; "" only when it cannot be told.
int Door_Folder(const CommandWords& words, std::string& folder, CommandStreams& streams) {
  const std::optional<std::string> dir = Value_Of(words, "--dir");
  folder.clear();
  std::string here;
  if (!dir) {
    std::error_code error;
    here = std::filesystem::current_path(error).string();
    if (!error && !here.empty()) folder = platform::With_Separator(here);
  } else {
    // A script's --dir "$DIR" with DIR unset arrives here as an empty value; it is refused instead
    // of being taken for the current folder.
    if (dir->empty()) return Usage_Error(streams, "option --dir needs a folder");
    struct stat st {};
    // stat follows symbolic links, so a link that leads to a folder is accepted as the folder.
    if (stat(dir->c_str(), &st) != 0) {
      streams.Err += "givromgr: " + *dir + ": " + std::strerror(errno) + "\n";
      return CommandFailed;
    }
    if (!S_ISDIR(st.st_mode)) {
      streams.Err += "givromgr: " + *dir + ": not a folder\n";
      return CommandFailed;
    }
    folder = platform::With_Separator(*dir);
  }
  // Only a door folder holds the door's configuration: a queue started anywhere else, most
  // likely in a mistyped folder, would never be offered.
  if (!platform::File_Exists(platform::Existing_Name(folder, queue::ConfigFileName))) {
    // Names the folder as the user typed it, else by its whole path, and falls back to plain words
    // when the current path could not be read.
    std::string shown = dir ? *dir : here;
    if (shown.empty()) shown = "the current folder";
    streams.Err += "givromgr: " + shown + " is not a door folder: it holds no " + queue::ConfigFileName +
                   "; give the door folder with --dir, or start givromgr there once to make one\n";
    return CommandFailed;
  }
  return CommandDone;
}

}  // namespace

int Run_Command_Line(const std::vector<std::string>& args, CommandStreams& streams) {
  CommandWords words;
  // Relies on CommandDone being zero: any other status is returned at once, with its text already
  // in the streams.
  if (const int status = Split_Words(args, words, streams)) return status;
  const std::string& command = words.Command;
  // Looked at only after the split has succeeded, so an unknown or repeated option is a usage
  // error even beside --help.
  const bool help = Has(words, "--help") || Has(words, "-h");
  if (command.empty() && help) {
    streams.Out += Short_Usage();
    return CommandDone;
  }
  // Only --dir can bring a sysop here who meant the full-screen Manager on that folder.
  if (command.empty())
    return Usage_Error(streams, "a command is needed: list, add, remove or waiting; the full-screen Manager takes "
                                "no --dir: start it in the door folder (cd DIR && givromgr)");
  const CommandRule* rule = Find_Command(command);
  if (rule == nullptr) return Usage_Error(streams, "unknown command '" + command + "'");
  // Every name in Given was found in Options by Split_Words, so Find_Option cannot return nullptr
  // here. The check runs before the help, so "add --json --help" is a usage error.
  for (const auto& [name, _] : words.Given)
    if (!Belongs_To(*Find_Option(name), command))
      return Usage_Error(streams, "option " + name + " does not go with " + command);
  // Comes before the checks for required words, so "add --help" works without --user or a FILE.
  if (help) {
    streams.Out += Command_Help(*rule);
    return CommandDone;
  }

  const std::size_t operands = words.Operands.size();
  if (command == "list" || command == "remove") {
    if (operands > 0) return Usage_Error(streams, command + " takes no operand ('" + words.Operands[0] + "')");
  }
  if ((command == "add" || command == "remove") && !Has(words, "--user"))
    return Usage_Error(streams, command + " needs --user NAME");
  if (command == "add" && operands == 0) return Usage_Error(streams, "add needs at least one FILE");
  if (command == "waiting" && operands != 1) return Usage_Error(streams, "waiting needs one NAME");

  // The operand and --user checks above are done by now, which is what allows Value_Of to be
  // dereferenced and Operands[0] to be read below.
  std::string folder;
  if (const int status = Door_Folder(words, folder, streams)) return status;

  if (command == "list") return List_Queue(folder, Has(words, "--json"), streams);
  if (command == "add") {
    AddRequest request;
    request.User = *Value_Of(words, "--user");
    request.DeleteAfterSent = Has(words, "--delete-after-sent");
    // The option is the negative of the field: entries can be untagged unless --no-untag is given.
    request.CanUntag = !Has(words, "--no-untag");
    request.Files = words.Operands;
    return Add_Entries(folder, request, streams);
  }
  // An absent --file is passed on as nullopt, which stays distinct from an empty path.
  if (command == "remove") return Remove_Entries(folder, *Value_Of(words, "--user"), Value_Of(words, "--file"), streams);
  // Only "waiting" gets this far, and exactly one operand has been checked for it.
  return Count_Waiting_Entries(folder, words.Operands[0], Value_Of(words, "--handle"), streams);
}

}  // namespace manager
