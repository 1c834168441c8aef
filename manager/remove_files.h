// Files > Remove Files: every entry of the queue file as a line of its file's name and its
// user, the entries to remove tagged by the sysop, and the queue file rewritten without
// them when the list is left with Enter.
#pragma once

#include <string>

#include "queue/records.h"

namespace manager {

inline constexpr std::size_t RemoveLineWidth = 50;

// The name part of the entry's path padded to 12, "  -  ", its user; cut to 50.
std::string Remove_List_Line(const queue::QueueEntry& entry);

void Remove_Files();

}  // namespace manager
