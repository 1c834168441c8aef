/*
 * Queries terminfo through the global cur_term, which a successful Load sets, so lookups belong
 * between Load and Unload.
 */
#include "platform/terminal_info.h"

#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace platform::terminal_info {

bool Load(const std::string& type, int fd, std::string& error) {
  int status = 0;
  // Given a status pointer, setupterm returns on failure; with null it would print a message and
  // exit the program.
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

std::string String(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

int Number(const char* name) {
  // tigetnum's -2, for a name that is no numeric capability, becomes -1 too.
  int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

bool Flag(const char* name) { return tigetflag(name) > 0; }

std::string Expand(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  // The result lies in a buffer that the next tiparm call reuses, hence the copy.
  const char* value = tiparm(capability.c_str(), first, second);
  return value == nullptr ? std::string() : std::string(value);
}

}  // namespace platform::terminal_info
