#include "platform/dir_search.h"

#include "platform/dos_error.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>

namespace platform {
namespace {

// Who this process is to the mode bits, worked out once per reading.
struct Identity {
  uid_t User = 0;
  gid_t Group = 0;
  std::vector<gid_t> Groups;  // supplementary, sorted
  // Root cannot be refused a write by the mode bits, so for root a file without any write bit
  // counts as read-only; that keeps the flag meaningful to the sysop, who often runs as root.
  bool Root = false;

  static Identity Current() {
    Identity who;
    who.User = geteuid();
    who.Group = getegid();
    who.Root = who.User == 0;
    for (int wanted = getgroups(0, nullptr); wanted > 0;) {
      who.Groups.resize(static_cast<std::size_t>(wanted));
      const int got = getgroups(wanted, who.Groups.data());
      if (got >= 0) {
        who.Groups.resize(static_cast<std::size_t>(got));
        break;
      }
      if (errno != EINVAL) {
        who.Groups.clear();
        break;
      }
      wanted = getgroups(0, nullptr);  // the groups changed between the two calls
    }
    std::sort(who.Groups.begin(), who.Groups.end());
    return who;
  }

  bool In_Group(gid_t group) const {
    return group == Group || std::binary_search(Groups.begin(), Groups.end(), group);
  }

  // The kernel's own order: the owner's bits for the owner, else the group's for a member,
  // else the others'.
  bool May_Write(const struct stat& st) const {
    if (Root) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (st.st_uid == User) return (st.st_mode & S_IWUSR) != 0;
    if (In_Group(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
  }
};

// What a reading knows of the folder itself, so that most entries need no call beyond their stat.
struct FolderFacts {
  int Fd = -1;
  dev_t Device = 0;
  bool ReadOnlyMount = false;
  Identity Who;
};

bool Read_Only(const FolderFacts& folder, const char* name, const struct stat& st) {
  // A link may lead onto another file system, whose mount the folder's does not tell of.
  if (st.st_dev != folder.Device) {
    if (faccessat(folder.Fd, name, W_OK, AT_EACCESS) != 0) return true;
    return folder.Who.Root && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  }
  return folder.ReadOnlyMount || !folder.Who.May_Write(st);
}

std::uint8_t Attr_Of(const FolderFacts& folder, const char* name, const struct stat& st) {
  std::uint8_t attr = 0;
  if (S_ISDIR(st.st_mode)) {
    attr = AttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attr = AttrArchive;
    if (Read_Only(folder, name, st)) attr |= AttrReadOnly;
  } else {
    attr = AttrSystem;
  }
  if (name[0] == '.') attr |= AttrHidden;
  return attr;
}

constexpr std::uint8_t KindUnknown = 0xFF;

// The attribute an entry of the kind the listing gives gets, but for the read-only bit, which
// no search looks at; KindUnknown when only a stat can tell (a link, a filesystem that does
// not give kinds).
std::uint8_t Kind_Attr(unsigned char type, std::string_view name) {
  std::uint8_t attr = 0;
  switch (type) {
    case DT_DIR: attr = AttrDirectory; break;
    case DT_REG: attr = AttrArchive; break;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK: attr = AttrSystem; break;
    default: return KindUnknown;
  }
  if (name.front() == '.') attr |= AttrHidden;
  return attr;
}

// False when the name and the listed kind already rule the entry out, which spares a large
// folder a stat for every entry that cannot be found anyway.
bool May_Be_Found(std::string_view mask, std::uint8_t attr, SearchKeep keep, std::string_view name,
                  unsigned char type) {
  const bool plainFolders = keep == SearchKeep::PlainFolders;
  if (name.front() == '.' && (plainFolders || (attr & AttrHidden) == 0)) return false;  // hidden
  const std::uint8_t kind = Kind_Attr(type, name);
  if (kind != KindUnknown && (!Attr_Admits(attr, kind) || (plainFolders && kind != AttrDirectory)))
    return false;
  return Mask_Matches(mask, name);
}

}  // namespace

std::uint32_t Pack_Dos_Time(std::time_t when) {
  std::tm local {};
  if (localtime_r(&when, &local) == nullptr) return when < 0 ? DosTimeEarliest : DosTimeLatest;
  return Pack_Dos_Time(local);
}

int Find_All(const std::string& folder, const std::vector<SearchRequest>& requests,
             std::vector<DirSearch>& searches) {
  searches.assign(requests.size(), DirSearch{});
  if (requests.size() > 32) return DosPathNotFound;  // one bit each in a candidate's Wanted
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return DosPathNotFound;
  FolderFacts facts;
  facts.Fd = dirfd(dir.get());

  struct stat self {}, parent {};
  if (fstat(facts.Fd, &self) != 0) return DosPathNotFound;
  facts.Device = self.st_dev;
  struct statvfs mount {};
  facts.ReadOnlyMount = fstatvfs(facts.Fd, &mount) == 0 && (mount.f_flag & ST_RDONLY) != 0;
  facts.Who = Identity::Current();

  // The root is its own parent; everywhere else ".." is listed so the picker can climb,
  // also from a folder whose entries cannot be looked at (readable, not searchable).
  std::optional<DirEntry> up;
  if (fstatat(facts.Fd, "..", &parent, 0) == 0) {
    if (parent.st_dev != self.st_dev || parent.st_ino != self.st_ino)
      up = DirEntry{"..", AttrDirectory, Pack_Dos_Time(parent.st_mtime), 0};
  } else if (struct stat root {}; stat("/", &root) != 0 || root.st_dev != self.st_dev || root.st_ino != self.st_ino) {
    up = DirEntry{"..", AttrDirectory, 0, 0};
  }
  if (up)
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (Attr_Admits(requests[i].Attr, up->Attr) && Mask_Matches(requests[i].Mask, up->Name))
        searches[i].Found.push_back(*up);

  // Each entry is stat'ed once, however many searches may find it; Wanted marks which. The
  // names wait in one buffer and are sorted as small records, so a large folder costs one
  // allocation per entry kept, made once its place is known.
  struct Candidate {
    std::uint64_t Key[2];  // the name's first sixteen bytes, big-endian, zero-padded
    std::uint32_t NameAt;
    std::uint32_t NameSize;
    std::uint64_t Size;
    std::uint32_t Time;
    std::uint32_t Wanted;
    std::uint8_t Attr;
  };
  std::string names;
  std::vector<Candidate> candidates;
  bool cutShort = false;
  for (;;) {
    errno = 0;
    const dirent* item = readdir(dir.get());
    if (item == nullptr) {
      cutShort = errno != 0;
      break;
    }
    const std::string_view name(item->d_name);
    if (name == "." || name == "..") continue;
    std::uint32_t wanted = 0;
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (May_Be_Found(requests[i].Mask, requests[i].Attr, requests[i].Keep, name, item->d_type))
        wanted |= 1u << i;
    if (wanted == 0) continue;
    struct stat st {};
    if (fstatat(facts.Fd, item->d_name, &st, 0) != 0) continue;  // a broken link has nothing to show
    const std::uint8_t found = Attr_Of(facts, item->d_name, st);
    for (std::size_t i = 0; i < requests.size(); ++i)
      if ((requests[i].Keep == SearchKeep::PlainFolders && found != AttrDirectory) ||
          !Attr_Admits(requests[i].Attr, found))
        wanted &= ~(1u << i);
    if (wanted == 0) continue;
    if (names.size() + name.size() > UINT32_MAX) {
      cutShort = true;
      break;
    }
    std::uint64_t key[2] = {0, 0};
    for (std::size_t i = 0; i < 16; ++i)
      key[i / 8] = key[i / 8] << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    candidates.push_back(Candidate{{key[0], key[1]}, static_cast<std::uint32_t>(names.size()),
                                   static_cast<std::uint32_t>(name.size()), size,
                                   Pack_Dos_Time(st.st_mtime), wanted, found});
    names += name;
  }
  if (cutShort) {  // a listing cut short would lose entries unseen
    searches.assign(requests.size(), DirSearch{});
    return DosPathNotFound;
  }

  // Byte order rather than the folder's own order, so a listing is the same every time. Names
  // hold no zero byte, so equal keys mean equal first sixteen bytes, or equal whole names when
  // shorter.
  const std::string_view all(names);
  auto name_of = [all](const Candidate& c) { return all.substr(c.NameAt, c.NameSize); };
  std::sort(candidates.begin(), candidates.end(), [&name_of](const Candidate& a, const Candidate& b) {
    if (a.Key[0] != b.Key[0]) return a.Key[0] < b.Key[0];
    if (a.Key[1] != b.Key[1]) return a.Key[1] < b.Key[1];
    return name_of(a).substr(std::min<std::uint32_t>(a.NameSize, 16)) <
           name_of(b).substr(std::min<std::uint32_t>(b.NameSize, 16));
  });
  for (const Candidate& c : candidates)
    for (std::size_t i = 0; i < requests.size(); ++i)
      if ((c.Wanted & (1u << i)) != 0)
        searches[i].Found.push_back(DirEntry{std::string(name_of(c)), c.Attr, c.Time, c.Size});
  return DosOk;
}

DirEntry Parent_Entry(const std::string& parentFolder) {
  DirEntry entry{"..", AttrDirectory, 0, 0};
  if (struct stat st {}; stat(parentFolder.c_str(), &st) == 0) entry.Time = Pack_Dos_Time(st.st_mtime);
  return entry;
}

}  // namespace platform
