#include "manager/add_files.h"

namespace manager {

// The picker, the user-name form and the two questions come with their own change.
void Add_Files() {}

}  // namespace manager
