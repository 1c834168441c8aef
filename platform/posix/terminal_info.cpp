/*
 * Wraps the terminfo calls: Load makes one description current for the process, and the other
 * functions read it until Unload frees it. Absent capabilities come back as an empty string, -1 or
 * false instead of terminfo's own markers. Strings lose their padding marks both when read and
 * after expansion.
 */
#include "platform/terminal_info.h"

#include <cctype>

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace platform::terminal_info {

bool Load(const std::string& type, int fd, std::string& error) {
  int status = 0;
  // Given a status pointer, setupterm returns on failure instead of ending the program; status 0
  // means the type was not found.
  if (setupterm(type.c_str(), fd, &status) == OK) return true;
  if (status == 0) {
    error = "The terminal type \"" + type +
            "\" (TERM) is not known on this system; set TERM to your terminal's type, for example xterm-256color.";
  } else {
    error = "The terminal database could not be found; install the ncurses terminal descriptions (ncurses-base).";
  }
  return false;
}

void Unload() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

std::string Strip_Padding(std::string text) {
  // "$<5>", "$<2*>", "$<100/>": delays for terminals that needed time; today's need none,
  // and written out they would show as text.
  std::size_t at = 0;
  while ((at = text.find("$<", at)) != std::string::npos) {
    std::size_t end = at + 2;
    while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' ||
                                 text[end] == '*' || text[end] == '/'))
      ++end;
    // At least one character must stand between the brackets: "a$<5>b" becomes "ab", while "$<>"
    // stays as text.
    if (end < text.size() && text[end] == '>' && end > at + 2) {
      text.erase(at, end + 1 - at);
    } else {
      at += 2;
    }
  }
  return text;
}

std::string String(const char* name) {
  const char* value = tigetstr(name);
  // Null means absent, and -1 means the name is not a string capability.
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return Strip_Padding(value);
}

int Number(const char* name) {
  int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

std::string Expand(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  const char* value = tiparm(capability.c_str(), first, second);
  return value == nullptr ? std::string() : Strip_Padding(value);
}

}  // namespace platform::terminal_info
