/*
 * Turns an errno value from the shared-folder calls into a DOS error or a message for the user,
 * taking a refused link's details from one process-wide record.
 */
#include "platform/shared_folder.h"

#include <cerrno>
#include <cstring>

#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/refused_link.h"

namespace platform {

RefusedLink& Last_Refusal() {
  static RefusedLink refusal;
  return refusal;
}

int Note_Shared_File_Failure(FileStep step, const std::string& path, int err) {
  const RefusedLink& refused = Last_Refusal();
  // ELOOP while Owner is -1 is the system's own, from too long a chain of links, and is noted like
  // other errors.
  if (err == ELOOP && refused.Owner >= 0) return Note_Refused_Link(step, path, refused.Path, refused.Owner);
  return Note_File_Failure(step, path, err, Dos_Error_For_Path(err, path.c_str()));
}

std::string Shared_File_Error_Text(int err) {
  const RefusedLink& refused = Last_Refusal();
  // strerror would only speak of too many links.
  if (err == EMLINK) return Hard_Link_Text(refused.Path);
  return err == ELOOP && refused.Owner >= 0 ? Refused_Link_Text(refused.Path, refused.Owner) : std::strerror(err);
}

std::string Hard_Link_Text(const std::string& path) {
  return path.substr(Folder_Part(path).size()) + " has more than one name (a hard link): not written";
}

}  // namespace platform
