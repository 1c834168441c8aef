/*
 * Lists a folder once and serves several searches from that single pass. Find_All matches each
 * name against every request's mask, turns Windows attributes and times into their DOS form, and
 * hands each entry to the searches that want it, sorted by name. Results stand at the same index
 * as their requests. Parent_Entry builds a ".." entry separately, from a folder path alone.
 */
#include "platform/dir_search.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>

#include "platform/dos_error.h"
#include "platform/file_names.h"
#include "platform/windows/win32_files.h"

namespace platform {
namespace {

// 100-nanosecond steps from 1601 to 1970.
constexpr std::int64_t UnixEpochInFileTime = 116444736000000000;

std::time_t Unix_Time(const FILETIME& when) {
  const std::int64_t steps =
      static_cast<std::int64_t>(static_cast<std::uint64_t>(when.dwHighDateTime) << 32 | when.dwLowDateTime);
  // Ten million steps make a second, so 116444736010000000 gives 1. Times before 1970 come out
  // negative, which Pack_Dos_Time handles.
  return static_cast<std::time_t>((steps - UnixEpochInFileTime) / 10000000);
}

std::uint64_t Size_Of(DWORD high, DWORD low) { return static_cast<std::uint64_t>(high) << 32 | low; }

struct FoundFacts {
  DWORD Attributes = 0;
  FILETIME Written {};
  std::uint64_t Size = 0;
};

// A link or junction counts as what it leads to; nothing when it leads nowhere.
std::optional<FoundFacts> Follow_Link(const std::wstring& path) {
  // Opening without the reparse-point flag makes the system follow the link, so the facts read are
  // the target's. Asking only for attributes and sharing everything lets files in use be examined
  // too.
  const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info {};
  const bool known = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  if (!known) return std::nullopt;
  return FoundFacts{info.dwFileAttributes, info.ftLastWriteTime, Size_Of(info.nFileSizeHigh, info.nFileSizeLow)};
}

// Files of a read-only volume (a CD, a write-protected share) are read-only whatever they say.
bool On_Read_Only_Volume(const std::wstring& folder) {
  wchar_t volume[MAX_PATH + 1] = {};
  // An empty folder stands for the current one. If the volume cannot be asked, it counts as
  // writable and the files' own attributes decide.
  if (!GetVolumePathNameW(folder.empty() ? L"." : folder.c_str(), volume, MAX_PATH)) return false;
  DWORD flags = 0;
  return GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) != 0 &&
         (flags & FILE_READ_ONLY_VOLUME) != 0;
}

// Folders never carry 01h or 20h, so every one of them can be entered; a device counts as system.
std::uint8_t Attr_Of(DWORD attributes, bool readOnlyVolume) {
  std::uint8_t attr = 0;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    attr = AttrDirectory;
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    attr = AttrSystem;
  } else {
    // Every plain file gets the archive bit, whatever the attribute on disk says.
    attr = AttrArchive;
    if (readOnlyVolume || (attributes & FILE_ATTRIBUTE_READONLY) != 0) attr |= AttrReadOnly;
  }
  if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0) attr |= AttrHidden;
  if ((attributes & FILE_ATTRIBUTE_SYSTEM) != 0) attr |= AttrSystem;
  return attr;
}

bool Wanted_By(const SearchRequest& request, std::uint8_t attr) {
  // The comparison is with the whole byte, so a hidden or system folder is not a plain one.
  if (request.Keep == SearchKeep::PlainFolders && attr != AttrDirectory) return false;
  return Attr_Admits(request.Attr, attr);
}

// The order the system's own listings keep on NTFS: letters without regard to case, then
// bytes, so that a listing is the same every time on any volume.
bool Listed_Before(const std::string& a, const std::string& b) {
  // "ab" and "AB" pass the loop without a difference, and byte order then puts "AB" first. When
  // one name is the beginning of the other, the shorter comes first.
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char x = Ascii_Upper(a[i]), y = Ascii_Upper(b[i]);
    if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

struct FindCloser {
  void operator()(HANDLE find) const { FindClose(find); }
};

}  // namespace

std::uint32_t Pack_Dos_Time(std::time_t when) {
  std::tm local {};
  // Times before 1970 get the earliest DOS time, and times that localtime_s cannot convert get the
  // latest.
  if (when < 0 || localtime_s(&local, &when) != 0) return when < 0 ? DosTimeEarliest : DosTimeLatest;
  return Pack_Dos_Time(local);
}

int Find_All(const std::string& folder, const std::vector<SearchRequest>& requests,
             std::vector<DirSearch>& searches) {
  // The results are sized and emptied before anything can fail, so callers can index them by
  // request even after an error.
  searches.assign(requests.size(), DirSearch{});
  if (requests.size() > 32) return DosPathNotFound;  // one bit each in a candidate's Wanted
  const std::wstring wideFolder = Wide_Path(With_Separator(folder));
  WIN32_FIND_DATAW data {};
  // The pattern takes in everything because the masks are applied below, which lets one listing
  // answer all requests.
  std::unique_ptr<void, FindCloser> find(FindFirstFileExW((wideFolder + L"*").c_str(), FindExInfoBasic, &data,
                                                          FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (find.get() == INVALID_HANDLE_VALUE) {
    // The failure value is not null, so without this release the pointer would pass it to
    // FindClose.
    find.release();
    const DWORD error = GetLastError();
    // Only an empty root has not even "." to list.
    const DWORD kind = GetFileAttributesW(wideFolder.empty() ? L"." : wideFolder.c_str());
    if (error != ERROR_FILE_NOT_FOUND || kind == INVALID_FILE_ATTRIBUTES ||
        (kind & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return DosPathNotFound;
    return DosOk;
  }
  const bool readOnlyVolume = On_Read_Only_Volume(wideFolder);

  struct Candidate {
    DirEntry Entry;
    std::uint32_t Wanted;
  };
  std::optional<DirEntry> up;
  std::vector<Candidate> candidates;
  do {
    const std::string name = Utf8_Path(data.cFileName);
    if (name == ".") continue;
    // Bit i stands for request i: a name matching requests 0 and 2 gives 5. Names are tested
    // before links are followed, so a link nobody asked for is not opened. Each continue in this
    // loop still goes through FindNextFileW in the loop condition.
    std::uint32_t named = 0;
    for (std::size_t i = 0; i < requests.size(); ++i)
      if (Mask_Matches(requests[i].Mask, name)) named |= 1u << i;
    if (named == 0) continue;
    FoundFacts facts{data.dwFileAttributes, data.ftLastWriteTime, Size_Of(data.nFileSizeHigh, data.nFileSizeLow)};
    if ((facts.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && name != "..") {
      const std::optional<FoundFacts> target = Follow_Link(wideFolder + data.cFileName);
      if (!target) continue;  // a broken link has nothing to show
      facts = *target;
    }
    // The parent gets a bare directory attribute, so a hidden or system parent folder is still
    // treated as a plain one.
    const std::uint8_t attr = name == ".." ? AttrDirectory : Attr_Of(facts.Attributes, readOnlyVolume);
    std::uint32_t wanted = 0;
    for (std::size_t i = 0; i < requests.size(); ++i)
      if ((named & (1u << i)) != 0 && Wanted_By(requests[i], attr)) wanted |= 1u << i;
    if (wanted == 0) continue;
    const std::uint64_t size = attr & AttrDirectory ? 0 : facts.Size;
    DirEntry entry{name, attr, Pack_Dos_Time(Unix_Time(facts.Written)), size};
    if (name == "..") {
      // The parent is handed out at once while the others wait for sorting, which puts ".." first
      // in each search that wants it.
      up = std::move(entry);
      for (std::size_t i = 0; i < requests.size(); ++i)
        if ((wanted & (1u << i)) != 0) searches[i].Found.push_back(*up);
    } else {
      candidates.push_back(Candidate{std::move(entry), wanted});
    }
  } while (FindNextFileW(find.get(), &data));
  // FindNextFileW returns false both at the end and on failure; only this error code tells the two
  // apart. Entries already handed out are dropped too.
  if (GetLastError() != ERROR_NO_MORE_FILES) {  // a listing cut short would lose entries unseen
    searches.assign(requests.size(), DirSearch{});
    return DosPathNotFound;
  }

  // Sorting once before handing out gives each search its entries in the same order, and an entry
  // wanted by several is copied to each.
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return Listed_Before(a.Entry.Name, b.Entry.Name); });
  for (const Candidate& c : candidates)
    for (std::size_t i = 0; i < requests.size(); ++i)
      if ((c.Wanted & (1u << i)) != 0) searches[i].Found.push_back(c.Entry);
  return DosOk;
}

DirEntry Parent_Entry(const std::string& parentFolder) {
  // The time stays 0 when the folder's attributes cannot be read; the entry is returned all the
  // same.
  DirEntry entry{"..", AttrDirectory, 0, 0};
  WIN32_FILE_ATTRIBUTE_DATA data {};
  if (GetFileAttributesExW(Wide_Path(parentFolder).c_str(), GetFileExInfoStandard, &data))
    entry.Time = Pack_Dos_Time(Unix_Time(data.ftLastWriteTime));
  return entry;
}

}  // namespace platform
