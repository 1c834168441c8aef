/*
 * Letter case for code page 437 text is left to the platform functions; folder names are trimmed
 * and given a closing slash.
 */
#include "doorkit/doorkit.h"
#include "platform/cp437_case.h"

namespace doorkit {

std::string UpperCase(std::string_view text) { return platform::Upper_Case_437(text); }

std::string LowerCase(std::string_view text) { return platform::Lower_Case_437(text); }

std::string AddSeparator(std::string_view folder) {
  const auto first = folder.find_first_not_of(' ');
  // A blank name stays empty; a slash alone would mean the root.
  if (first == std::string_view::npos) return {};
  const auto last = folder.find_last_not_of(' ');
  std::string result(folder.substr(first, last - first + 1));
  if (result.back() != '/') result += '/';
  return result;
}

}  // namespace doorkit
