// givro --notice PORT [DROP]: run by the host in its logon sequence, it tells the caller in
// one line how many files wait for them, in the caller's terminal language and the door's
// text colour, and ends at once. With none waiting it writes nothing.
#pragma once

#include <string>

namespace door {

// Argv as the door's own (givro PORT [DROP]). Never returns: exit code 0 on every ordinary
// end, as the door's.
[[noreturn]] void RunLogonNotice(int argc, char** argv);

// "You have N file(s) waiting for you."
std::string NoticeText(unsigned long long waiting);

}  // namespace door
