/*
 * Derives the program's folder from Program_Path, which must be initialised first.
 */
#include "platform/program_path.h"

#include "platform/file_names.h"

namespace platform {

std::string Program_Dir() { return Folder_Part(Program_Path()); }

}  // namespace platform
