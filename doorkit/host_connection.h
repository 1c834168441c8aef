// The caller's line as a TCP connection the door makes itself (--connect HOST:PORT): for a
// host that bridges the caller's line and waits on a port for the door to connect back.
#pragma once

#include <string>

#include "doorkit/connection.h"

namespace doorkit {

// "127.0.0.1:5000", "[::1]:5000", "::1:5000", "bbs.example.org:5000": the host is what
// comes before the last colon (brackets taken off), the port what follows it. False with
// the reason in Error when either is missing or the port is not 1 to 65535.
bool SplitHostAddress(const std::string& address, std::string& host, std::string& port, std::string& error);

// Takes --connect HOST:PORT or --connect=HOST:PORT out of argv wherever it stands, moving
// the rest up (argc shrinks). Address stays empty without the option; false when it lacks
// its address or comes twice.
bool TakeConnectOption(int& argc, char** argv, std::string& address);

// A connected, blocking socket to Address, or -1 with the reason in Error. Each address
// the name has is tried in turn, for ConnectWaitMs at most.
LineHandle ConnectToHost(const std::string& address, std::string& error);
constexpr int ConnectWaitMs = 10000;

}  // namespace doorkit
