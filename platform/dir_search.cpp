#include "platform/dir_search.h"

#include "platform/dos_error.h"
#include "platform/file_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace platform {
namespace {

// One piece (name or extension) by the DOS rules: '?' takes one character, or none once the
// name part has run out; '*' takes the rest and whatever follows it in the mask is ignored.
bool Piece_Matches(std::string_view mask, std::string_view part) {
  std::size_t at = 0;
  for (const char m : mask) {
    if (m == '*') return true;
    if (m == '?') {
      if (at < part.size()) ++at;
      continue;
    }
    if (at >= part.size() || Ascii_Upper(m) != Ascii_Upper(part[at])) return false;
    ++at;
  }
  return at == part.size();
}

// Splits Name at its last dot; a name whose only dot is its first character, and "..",
// have no extension.
void Split_Name(std::string_view name, std::string_view& base, std::string_view& ext) {
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name == "..") {
    base = name;
    ext = {};
    return;
  }
  base = name.substr(0, dot);
  ext = name.substr(dot + 1);
}

// Root cannot be refused a write by the mode bits, so for root a file without any write bit
// counts as read-only; that keeps the flag meaningful to the sysop, who often runs as root.
bool Read_Only(int folderFd, const char* name, const struct stat& st) {
  if (faccessat(folderFd, name, W_OK, AT_EACCESS) != 0) return true;
  return geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::uint8_t Attr_Of(int folderFd, const char* name, const struct stat& st) {
  std::uint8_t attr = 0;
  if (S_ISDIR(st.st_mode)) {
    attr = AttrDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attr = AttrArchive;
    if (Read_Only(folderFd, name, st)) attr |= AttrReadOnly;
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

// The mask is split by the same rule as the name, so a mask without wildcards matches the
// name it spells: ".bashrc" has no extension on either side.
bool Mask_Matches(std::string_view mask, std::string_view name) {
  std::string_view maskBase, maskExt;
  Split_Name(mask, maskBase, maskExt);
  if (maskBase.size() == mask.size()) return Piece_Matches(mask, name);
  std::string_view base, ext;
  Split_Name(name, base, ext);
  return Piece_Matches(maskBase, base) && Piece_Matches(maskExt, ext);
}

bool Attr_Admits(std::uint8_t attr, std::uint8_t entryAttr) {
  const std::uint8_t asked = AttrHidden | AttrSystem | AttrDirectory;
  return (entryAttr & asked & ~attr) == 0;
}

std::uint32_t Pack_Dos_Time(std::time_t when) {
  constexpr std::uint32_t Earliest = (1u << 5 | 1u) << 16;  // 1 Jan 1980 00:00:00
  constexpr std::uint32_t Latest =                          // 31 Dec 2107 23:59:58
      (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);
  std::tm local {};
  if (localtime_r(&when, &local) == nullptr) return when < 0 ? Earliest : Latest;
  const long year = static_cast<long>(local.tm_year) + 1900;
  if (year < 1980) return Earliest;
  if (year > 2107) return Latest;
  const auto date =
      static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const auto time =
      static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

int Find_First(const std::string& folder, std::string_view mask, std::uint8_t attr,
               DirSearch& search, DirEntry& entry, SearchKeep keep) {
  search = DirSearch{};
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.empty() ? "." : folder.c_str()), closedir);
  if (!dir) return DosPathNotFound;
  const int fd = dirfd(dir.get());

  auto admit = [&](DirEntry found) {
    if (Attr_Admits(attr, found.Attr) && Mask_Matches(mask, found.Name))
      search.Found.push_back(std::move(found));
  };

  struct stat self {}, parent {};
  if (fstat(fd, &self) != 0) return DosPathNotFound;
  // The root is its own parent; everywhere else ".." is listed so the picker can climb,
  // also from a folder whose entries cannot be looked at (readable, not searchable).
  if (fstatat(fd, "..", &parent, 0) == 0) {
    if (parent.st_dev != self.st_dev || parent.st_ino != self.st_ino)
      admit(DirEntry{"..", AttrDirectory, Pack_Dos_Time(parent.st_mtime), 0});
  } else if (struct stat root {}; stat("/", &root) != 0 || root.st_dev != self.st_dev || root.st_ino != self.st_ino) {
    admit(DirEntry{"..", AttrDirectory, 0, 0});
  }

  std::vector<DirEntry> names;
  for (;;) {
    errno = 0;
    const dirent* item = readdir(dir.get());
    if (item == nullptr) break;
    const std::string_view name(item->d_name);
    if (name == "." || name == "..") continue;
    if (!May_Be_Found(mask, attr, keep, name, item->d_type)) continue;
    struct stat st {};
    if (fstatat(fd, item->d_name, &st, 0) != 0) continue;  // a broken link has nothing to show
    const std::uint8_t found = Attr_Of(fd, item->d_name, st);
    if (keep == SearchKeep::PlainFolders && found != AttrDirectory) continue;
    const std::uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
    names.push_back(DirEntry{std::string(name), found, Pack_Dos_Time(st.st_mtime), size});
  }
  if (errno != 0) return DosPathNotFound;  // a listing cut short would lose entries unseen

  // Byte order rather than the folder's own order, so a listing is the same every time.
  std::sort(names.begin(), names.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  for (auto& found : names)
    if (Attr_Admits(attr, found.Attr)) search.Found.push_back(std::move(found));
  return Find_Next(search, entry);
}

DirEntry Parent_Entry(const std::string& parentFolder) {
  DirEntry entry{"..", AttrDirectory, 0, 0};
  if (struct stat st {}; stat(parentFolder.c_str(), &st) == 0) entry.Time = Pack_Dos_Time(st.st_mtime);
  return entry;
}

int Find_Next(DirSearch& search, DirEntry& entry) {
  if (search.Next >= search.Found.size()) return DosNoMoreFiles;
  entry = std::move(search.Found[search.Next++]);  // each entry is handed out once
  return DosOk;
}

}  // namespace platform
