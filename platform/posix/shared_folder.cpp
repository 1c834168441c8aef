#include "platform/shared_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/fsuid.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "platform/dos_error.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/refused_link.h"

namespace platform {
namespace {

static_assert(std::is_same_v<uid_t, unsigned> && std::is_same_v<gid_t, unsigned>, "FolderRights keeps ids as unsigned");

// How many links deep a name may lead before it counts as a loop, as the kernel counts.
constexpr int MaxLinkHops = 40;

int RightsDepth = 0;

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : Fd_(fd) {}
  ~Descriptor() {
    if (Fd_ >= 0) close(Fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  void Reset(int fd) {
    if (Fd_ >= 0) close(Fd_);
    Fd_ = fd;
  }
  int Get() const { return Fd_; }

 private:
  int Fd_ = -1;
};

// Who may own a file is settled as far as the rights allow; what they do not allow is no error.
void Ignore(int) {}

std::string Folder_Or_Current(const std::string& folder) { return folder.empty() ? "." : folder; }

// A name of a folder: the folder held open, so that every later step acts on that folder
// whatever is renamed meanwhile, its owner, and the name's last part.
struct Place {
  Descriptor Folder;
  std::string FolderPath;
  std::string Leaf;
  struct stat Info {};
};

int Open_Place(const std::string& path, Place& place) {
  place.FolderPath = Folder_Part(path);
  place.Leaf = path.substr(place.FolderPath.size());
  if (place.Leaf.empty()) return EISDIR;
  place.Folder.Reset(open(Folder_Or_Current(place.FolderPath).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (place.Folder.Get() < 0 || fstat(place.Folder.Get(), &place.Info) != 0) return errno;
  return 0;
}

bool Trusted_Link(uid_t linkOwner, uid_t folderOwner) { return linkOwner == geteuid() || linkOwner == folderOwner; }

int Refuse(const std::string& path, uid_t owner) {
  Last_Refusal() = RefusedLink{static_cast<long long>(owner), path, {}};
  return ELOOP;
}

// Follows Path's trusted links, one hop at a time with each link held open while it is
// judged and read, to the name they end at (which need not exist); Place is that name's.
int Resolve_Trusted_Links(const std::string& path, Place& place) {
  Last_Refusal() = RefusedLink{};
  std::string current = path;
  for (int hop = 0; hop < MaxLinkHops; ++hop) {
    if (const int error = Open_Place(current, place)) return error;
    const Descriptor link(openat(place.Folder.Get(), place.Leaf.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (link.Get() < 0) return errno == ENOENT ? 0 : errno;
    struct stat info {};
    if (fstat(link.Get(), &info) != 0) return errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    if (!Trusted_Link(info.st_uid, place.Info.st_uid)) return Refuse(current, info.st_uid);
    char text[PATH_MAX];
    const ssize_t length = readlinkat(link.Get(), "", text, sizeof text);
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= sizeof text) return ENAMETOOLONG;
    const std::string target(text, static_cast<std::size_t>(length));
    current = target.starts_with('/') ? target : place.FolderPath + target;
  }
  return ELOOP;
}

// A file with a second name may be a hard link that someone made to a file they could not
// write themselves (where fs.protected_hardlinks is off, or on a share): it is not written.
// Otherwise the truncation the open left out, now that the file is known to be this one.
int Check_Names(int fd, const std::string& path, bool truncate) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return 0;
  if (info.st_nlink > 1) {
    Last_Refusal() = RefusedLink{-1, path, {}};
    return EMLINK;
  }
  if (truncate && ftruncate(fd, 0) != 0) return errno;
  return 0;
}

mode_t Shared_Mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0664 & ~(mask & 007);
}

// A file just made in the folder whose status is Folder: Mode, the folder's group and, made
// by root, the folder's owner, so that the sysop and the BBS's user can both use it whoever
// made it. Set on the descriptor, never by name.
void Share_New_File(int fd, const struct stat& folder, mode_t mode) {
  // Apart: a group we are no member of must not keep root from giving the file away.
  Ignore(fchown(fd, static_cast<uid_t>(-1), folder.st_gid));
  if (geteuid() == 0) Ignore(fchown(fd, folder.st_uid, static_cast<gid_t>(-1)));
  fchmod(fd, mode);
}

std::string Random_Tag() {
  unsigned value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
    value = static_cast<unsigned>(std::time(nullptr)) ^ static_cast<unsigned>(clock()) * 2654435761u;
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string tag;
  for (int shift = 28; shift >= 0; shift -= 4) tag += Hex[(value >> shift) & 15];
  return tag;
}

}  // namespace

FolderRights::FolderRights(const std::string& folder) {
  if (RightsDepth++ > 0 || geteuid() != 0) return;
  struct stat info {};
  if (stat(Folder_Or_Current(folder).c_str(), &info) != 0 || info.st_uid == 0) return;
  const int count = getgroups(0, nullptr);
  if (count < 0) return;
  SavedGroups_.resize(static_cast<std::size_t>(count));
  if (getgroups(count, SavedGroups_.data()) != count || setgroups(0, nullptr) != 0) return;
  // The group first: once the user is not root any more, no group could be set.
  SavedGid_ = static_cast<gid_t>(setfsgid(info.st_gid));
  SavedUid_ = static_cast<uid_t>(setfsuid(info.st_uid));
  Switched_ = true;
}

FolderRights::~FolderRights() {
  --RightsDepth;
  if (!Switched_) return;
  setfsuid(SavedUid_);
  setfsgid(SavedGid_);
  setgroups(SavedGroups_.size(), SavedGroups_.data());
}

int Open_Shared_File(const std::string& path, int flags, int& fd) {
  const FolderRights rights(Folder_Part(path));
  // A name that turns into a link between its check and its open is looked at again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Place place;
    if (const int error = Resolve_Trusted_Links(path, place)) return error;
    // Never waits at the open nor later: a FIFO someone put under the name must not hold
    // the program for ever; a regular file does not care. A terminal under the name never
    // becomes the controlling one.
    const int plain = (flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY) & ~O_TRUNC;
    const bool create = (flags & O_CREAT) != 0;
    const bool exclusive = create && (flags & O_EXCL) != 0;
    // A file that is there (the log and the lock nearly always are) is opened as it is;
    // only one made here gets the shared mode.
    int opened = exclusive ? -1 : openat(place.Folder.Get(), place.Leaf.c_str(), plain & ~O_CREAT);
    bool made = false;
    if (create && (exclusive || (opened < 0 && errno == ENOENT))) {
      const mode_t mode = Shared_Mode();
      opened = openat(place.Folder.Get(), place.Leaf.c_str(), plain | O_EXCL, mode);
      if (opened >= 0) {
        made = true;
        Share_New_File(opened, place.Info, mode);
      } else if (errno == EEXIST && !exclusive) {
        // Made by another node between the two opens: opened as it is at the next look.
        continue;
      }
    }
    if (opened < 0) {
      if (errno == ELOOP || (errno == ENOENT && create)) continue;
      return errno;
    }
    if (!made && (flags & O_ACCMODE) != O_RDONLY) {
      if (const int error = Check_Names(opened, place.FolderPath + place.Leaf, (flags & O_TRUNC) != 0)) {
        close(opened);
        return error;
      }
    }
    fd = opened;
    return 0;
  }
  return ELOOP;
}

int Create_Unique_File(const std::string& folder, std::string_view stem, std::string_view suffix, int& fd,
                       std::string& path) {
  const Descriptor where(open(Folder_Or_Current(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (where.Get() < 0 || fstat(where.Get(), &info) != 0) return errno;
  const mode_t mode = Shared_Mode();
  // A hundred names taken in a row is no accident: someone fills the folder.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(stem);
    if (attempt > 0) name += "-" + Random_Tag();
    name += suffix;
    const int opened = openat(where.Get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (opened >= 0) {
      Share_New_File(opened, info, mode);
      fd = opened;
      path = folder + name;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int Replacement_Target(const std::string& path, std::string& target) {
  const FolderRights rights(Folder_Part(path));
  Place place;
  if (const int error = Resolve_Trusted_Links(path, place)) return error;
  target = place.FolderPath + place.Leaf;
  return 0;
}

std::string Refused_Link_Text(const std::string& path, long long owner) {
  return path.substr(Folder_Part(path).size()) + " is a link made by uid " + std::to_string(owner) + ": not followed";
}

void Copy_Owner_And_Mode(const std::string& from, int fd) {
  struct stat info {};
  // Not by a link nor from a file with other names: what stands at the name by now may be
  // someone else's, whose owner and mode are not the ones of the file replaced.
  if (lstat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink > 1) return;
  // The owner first: changing it may clear the set-id bits that the mode then puts back.
  if (geteuid() == 0) Ignore(fchown(fd, info.st_uid, static_cast<gid_t>(-1)));
  Ignore(fchown(fd, static_cast<uid_t>(-1), info.st_gid));
  fchmod(fd, info.st_mode & 07777);
}

}  // namespace platform
