#include "doorkit/host_connection.h"

#include <string_view>

namespace doorkit {
namespace {

constexpr std::string_view ConnectOption = "--connect";

}  // namespace

bool SplitHostAddress(const std::string& address, std::string& host, std::string& port, std::string& error) {
  const auto colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0) {
    error = "not HOST:PORT";
    return false;
  }
  host = address.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  port = address.substr(colon + 1);
  const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) {
    error = "the port is not a number from 1 to 65535";
    return false;
  }
  if (host.empty()) {
    error = "not HOST:PORT";
    return false;
  }
  return true;
}

bool TakeConnectOption(int& argc, char** argv, std::string& address) {
  address.clear();
  bool given = false;
  int kept = 1;
  for (int at = 1; at < argc; ++at) {
    const std::string_view word = argv[at];
    std::string_view value;
    if (word == ConnectOption) {
      if (at + 1 >= argc) return false;
      value = argv[++at];
    } else if (word.starts_with(ConnectOption) && word[ConnectOption.size()] == '=') {
      value = word.substr(ConnectOption.size() + 1);
    } else {
      argv[kept++] = argv[at];
      continue;
    }
    if (given || value.empty()) return false;
    given = true;
    address = value;
  }
  argc = kept;
  argv[argc] = nullptr;
  return true;
}

}  // namespace doorkit
