// The link (or file with more than one name) the shared folder's rules refused last, kept
// for the failure that reports it. Shared by the two sides of shared_folder; not a contract.
#pragma once

#include <string>

namespace platform {

struct RefusedLink {
  long long Owner = -1;   // the link's owner (uid; on Windows the SID's last part); -1: no link refused
  std::string Path;       // the link, or the file with more than one name
  std::string OwnerName;  // Windows: the owner's whole SID, for the message
};

RefusedLink& Last_Refusal();

}  // namespace platform
