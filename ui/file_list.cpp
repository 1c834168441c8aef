#include "ui/file_list.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "platform/file_names.h"
#include "platform/file_reading.h"
#include "platform/free_memory.h"
#include "platform/program_path.h"

namespace ui {
namespace {

constexpr std::uint8_t AttrDirectoryOnly = 0x10;
constexpr std::uint8_t SearchAttrMask = 0x37;
constexpr std::uint8_t FileAttrMask = 0x2F;
constexpr std::string_view AllFiles = "*.*";

std::string_view Cut(std::string_view s) { return s.substr(0, std::min(s.size(), PickerPathMax)); }

// The exchange sort every order uses, over any array of keys. Equal keys end up wherever
// this exact sequence of exchanges leaves them, so the same list always sorts the same way.
template <typename Key, typename After>
void Gap_Halving_Sort(std::vector<Key>& keys, After comesAfter) {
  const std::size_t count = keys.size();
  for (std::size_t gap = count / 2; gap > 0; gap /= 2) {
    bool swapped;
    do {
      swapped = false;
      for (std::size_t i = 0; i + gap < count; ++i) {
        if (comesAfter(keys[i], keys[i + gap])) {
          std::swap(keys[i], keys[i + gap]);
          swapped = true;
        }
      }
    } while (swapped);
  }
}

// The numeric orders as one signed 64-bit key each; order-preserving for all three.
struct NumberKey {
  std::int64_t Value;
  std::uint32_t Index;
};

// The string orders. Each string also as a 64-bit key: its first seven bytes big-endian,
// padded with zero bytes, then its length up to 8. Keys order as the strings do, and equal
// keys of a string shorter than 8 mean equal strings, so most comparisons (short extensions
// above all) never reach the strings themselves.
struct TextKey {
  std::uint64_t FirstKey;
  std::uint64_t SecondKey;
  std::string_view First;
  std::string_view Second;
  std::uint32_t Index;
};

std::uint64_t Key_Of(std::string_view s) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 7; ++i) key = key << 8 | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
  return key << 8 | std::min<std::size_t>(s.size(), 8);
}

int Compare_Text(std::uint64_t aKey, std::uint64_t bKey, std::string_view a, std::string_view b) {
  if (aKey != bKey) return aKey < bKey ? -1 : 1;
  if ((aKey & 0xFF) < 8) return 0;
  return a.compare(b);  // bytes as unsigned char, a prefix first
}

std::int64_t Number_Of(const FileEntry& e, std::uint8_t order) {
  switch (order) {
    case SortDos: return e.Seq;
    case SortSize: return e.Size;
    default: return static_cast<std::int32_t>(e.Time);  // the date in the high word decides
  }
}

}  // namespace

std::uint16_t Ext_Dot_At(std::string_view fullName) {
  if (fullName == "..") return 0;
  const auto dot = fullName.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || dot >= 0xFFFF) return 0;
  return static_cast<std::uint16_t>(dot + 1);
}

// A DotAt that does not point at a dot of FullName counts as none, so a hand-made entry can
// never reach outside its name.
std::string_view FileEntry::Name() const {
  const std::string_view full(FullName);
  if (DotAt == 0 || DotAt > full.size() || full[DotAt - 1] != '.') return full;
  return full.substr(0, DotAt - 1);
}

std::string_view FileEntry::Ext() const {
  const std::string_view full(FullName);
  if (DotAt == 0 || DotAt > full.size() || full[DotAt - 1] != '.') return {};
  return full.substr(DotAt);
}

bool FileEntry::Is_Directory() const { return (Attr & platform::AttrDirectory) != 0; }

void FileList::Free_Entries() {
  std::vector<FileEntry>().swap(entries_);
  dirCount_ = 0;
  totalBytes_ = 0;
}

void FileList::Append(FileEntry entry) {
  entry.DotAt = Ext_Dot_At(entry.FullName);
  entry.Seq = Count() + 1;
  totalBytes_ += entry.Size;
  if (entry.Attr == platform::AttrDirectory) ++dirCount_;
  entries_.push_back(std::move(entry));
}

std::int32_t FileList::Count() const { return static_cast<std::int32_t>(entries_.size()); }

std::int32_t FileList::DirCount() const { return dirCount_; }

std::int64_t FileList::TotalBytes() const { return totalBytes_; }

const FileEntry& FileList::Entry_At(std::int32_t index, bool ascending) const {
  assert(index >= 1 && index <= Count());
  return ascending ? entries_[static_cast<std::size_t>(index - 1)]
                   : entries_[entries_.size() - static_cast<std::size_t>(index)];
}

// The exchanges run over small keys and the entries are moved once at the end; each key
// compares as its entry does, so the order is the one exchanging whole entries would give.
void FileList::Sort(std::uint8_t order) {
  if (entries_.size() < 2 || order < SortDos || order > SortTime) return;
  std::vector<std::uint32_t> moveFrom(entries_.size());
  if (order == SortName || order == SortExt) {
    std::vector<TextKey> keys;
    keys.reserve(entries_.size());
    for (std::uint32_t i = 0; i < entries_.size(); ++i) {
      const FileEntry& e = entries_[i];
      const std::string_view first = order == SortName ? e.Name() : e.Ext();
      const std::string_view second = order == SortName ? e.Ext() : e.Name();
      keys.push_back(TextKey{Key_Of(first), Key_Of(second), first, second, i});
    }
    Gap_Halving_Sort(keys, [](const TextKey& a, const TextKey& b) {
      const int first = Compare_Text(a.FirstKey, b.FirstKey, a.First, b.First);
      return first > 0 || (first == 0 && Compare_Text(a.SecondKey, b.SecondKey, a.Second, b.Second) > 0);
    });
    for (std::size_t i = 0; i < keys.size(); ++i) moveFrom[i] = keys[i].Index;
  } else {
    std::vector<NumberKey> keys;
    keys.reserve(entries_.size());
    for (std::uint32_t i = 0; i < entries_.size(); ++i)
      keys.push_back(NumberKey{Number_Of(entries_[i], order), i});
    Gap_Halving_Sort(keys, [](const NumberKey& a, const NumberKey& b) { return a.Value > b.Value; });
    for (std::size_t i = 0; i < keys.size(); ++i) moveFrom[i] = keys[i].Index;
  }
  std::vector<FileEntry> sorted;
  sorted.reserve(entries_.size());
  for (const std::uint32_t from : moveFrom) sorted.push_back(std::move(entries_[from]));
  entries_.swap(sorted);
}

std::string With_Backslash(std::string_view s) {
  std::string result(Cut(s));
  if (result.empty() || !platform::Is_Separator(result.back())) result += platform::Path_Separator();
  return result;
}

std::string Strip_Backslash(std::string_view s) {
  std::string result(Cut(s));
  if (!result.empty() && platform::Is_Separator(result.back())) result.pop_back();
  return result;
}

std::string Parent_Dir(std::string_view d) {
  const std::size_t root = platform::Root_Length(d);
  if (platform::Is_Root(d)) return std::string(Cut(d));
  const std::string s = Strip_Backslash(d);
  const auto separator = s.find_last_of(platform::Path_Separators());
  if (separator == std::string::npos || separator + 1 < root) return std::string(d.substr(0, root));
  return s.substr(0, separator + 1);
}

std::string Sub_Dir(std::string_view dir, std::string_view name) {
  std::string path(dir);
  path += name;
  return With_Backslash(path);
}

void Split_Spec(std::string_view spec, std::string_view startDir, std::string& dir,
                std::string& mask) {
  spec = Cut(spec);
  const auto slash = spec.find_last_of(platform::Path_Separators());
  if (slash == std::string_view::npos && platform::Root_Length(spec) == 2) {
    // A drive and a mask: that drive's current folder.
    mask = spec.substr(2);
    dir = With_Backslash(platform::Absolute_Path(spec.substr(0, 2)));
    if (platform::Kind_Of_Path(dir) != platform::PathKind::Folder) dir = With_Backslash(startDir);
  } else if (slash == std::string_view::npos) {
    mask = spec;
    dir = With_Backslash(startDir);
  } else if (slash + 1 == spec.size()) {
    mask = AllFiles;
    dir = spec;
  } else {
    mask = spec.substr(slash + 1);
    dir = spec.substr(0, slash + 1);
  }
}

namespace {

// The passes of one reading share one reading of the folder, made when the first of them
// gets past its memory check.
class FolderReading {
 public:
  FolderReading(const std::string& dir, std::vector<platform::SearchRequest> requests)
      : dir_(dir), requests_(std::move(requests)) {}

  // The pass's entries; nullptr when the folder cannot be read.
  platform::DirSearch* Search(std::size_t pass) {
    if (!read_) {
      readable_ = platform::Find_All(dir_, requests_, searches_) == platform::DosOk;
      read_ = true;
    }
    return readable_ ? &searches_[pass] : nullptr;
  }

 private:
  const std::string& dir_;
  std::vector<platform::SearchRequest> requests_;
  std::vector<platform::DirSearch> searches_;
  bool read_ = false;
  bool readable_ = false;
};

// False when the folder cannot be read.
bool Run_Pass(FileList& list, FolderReading& reading, std::size_t pass, std::uint8_t attribute,
              bool& outOfMemory, const PassProgress& progress) {
  if (platform::Largest_Free_Block() < PassMemoryNeed) {
    outOfMemory = true;
    return true;
  }
  if (progress) progress();

  const bool foldersOnly = attribute == AttrDirectoryOnly;
  auto add = [&](platform::DirEntry& found) {
    if (foldersOnly && found.Attr != AttrDirectoryOnly) return;
    if (found.Name == ".") return;
    FileEntry entry;
    entry.FullName = std::move(found.Name);
    entry.Size = static_cast<std::int64_t>(found.Size);
    entry.Time = found.Time;
    entry.Attr = found.Attr;
    list.Append(std::move(entry));
  };

  platform::DirSearch* read = reading.Search(pass);
  if (read == nullptr) return false;
  platform::DirSearch& search = *read;
  platform::DirEntry found;
  int rc = platform::Find_Next(search, found);
  if (rc != platform::DosOk) return true;
  add(found);
  while (rc == platform::DosOk && !outOfMemory) {
    if (platform::Largest_Free_Block() < EntryMemoryNeed) {
      outOfMemory = true;
    } else {
      rc = platform::Find_Next(search, found);
      if (rc == platform::DosOk) add(found);
    }
  }
  return true;
}

platform::SearchRequest Request_For(std::string_view pattern, std::uint8_t attribute) {
  return {pattern, attribute,
          attribute == AttrDirectoryOnly ? platform::SearchKeep::PlainFolders : platform::SearchKeep::Admitted};
}

}  // namespace

bool Read_Pass(FileList& list, const std::string& dir, std::string_view pattern,
               std::uint8_t attribute, bool& outOfMemory, const PassProgress& progress) {
  FolderReading reading(dir, {Request_For(pattern, attribute)});
  return Run_Pass(list, reading, 0, attribute, outOfMemory, progress);
}

bool Read_Passes(FileList& list, const std::string& dir, std::string_view mask,
                 std::uint8_t searchAttr, bool folders, bool& outOfMemory,
                 const PassProgress& progress) {
  list.Free_Entries();
  const std::uint8_t attr = searchAttr & SearchAttrMask;
  const bool folderPass = folders && (attr & AttrDirectoryOnly) != 0;
  const bool filePass = !folderPass || attr != AttrDirectoryOnly;
  const std::uint8_t fileAttr = attr & FileAttrMask;
  std::vector<platform::SearchRequest> requests;
  if (folderPass) requests.push_back(Request_For(AllFiles, AttrDirectoryOnly));
  if (filePass) requests.push_back(Request_For(mask, fileAttr));
  FolderReading reading(dir, std::move(requests));
  if (folderPass && !Run_Pass(list, reading, 0, AttrDirectoryOnly, outOfMemory, progress)) return false;
  return !filePass || Run_Pass(list, reading, folderPass ? 1 : 0, fileAttr, outOfMemory, progress);
}

}  // namespace ui
