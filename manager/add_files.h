// Files > Add Files: queues one picked file for a named user.
#pragma once

namespace manager {

void Add_Files();

}  // namespace manager
