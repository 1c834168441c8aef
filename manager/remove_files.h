// Files > Remove Files: every entry of the queue file as a line of its file's name and its
// user, the entries to remove tagged by the sysop, and the queue file rewritten without
// them when the list is left with Enter.
#pragma once

#include <string>
#include <vector>

#include "queue/records.h"

namespace manager {

inline constexpr std::size_t RemoveLineWidth = 50;
inline constexpr std::size_t RemoveNameWidth = 12;

// The width of the name column: 12, or the longest name up to 24, so that the users'
// names stay in one column.
std::size_t Remove_Name_Width(const std::vector<queue::QueueEntry>& entries);

// The name part of the entry's path in code page 437, padded to NameWidth (or cut to it
// with the cut mark), "  -  ", its user; cut to 50.
std::string Remove_List_Line(const queue::QueueEntry& entry, std::size_t nameWidth = RemoveNameWidth);

void Remove_Files();

}  // namespace manager
