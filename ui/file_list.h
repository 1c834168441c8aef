// The file picker's data side: a folder's entries, read once and taken by one or two
// directory-search passes into a list kept in reading order, the counts the picker's header
// shows, the path operations, and the five sort orders. Sorting runs one fixed gap-halving exchange sort
// (over small keys, the entries moved once at the end), so entries with equal keys always
// come out in the order exchanging the entries themselves would give.
// Nothing here draws; the picker (file_picker.h) does the screen work around it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Picker strings (spec, folder, mask, the chosen path) hold up to this many characters.
inline constexpr std::size_t PickerPathMax = 128;

// Free-memory thresholds of a pass: before it starts, and before each further entry.
inline constexpr std::size_t PassMemoryNeed = 64;
inline constexpr std::size_t EntryMemoryNeed = 32;

struct FileEntry {
  std::string FullName;     // exactly as the folder holds it
  std::uint16_t DotAt = 0;  // 1-based position of the dot that starts Ext; 0 when none
  std::int64_t Size = 0;    // 0 for folders
  std::uint32_t Time = 0;   // packed DOS date (high 16 bits) and time (low 16 bits)
  std::uint8_t Attr = 0;    // DOS attribute byte
  std::int32_t Seq = 0;     // position in reading order, 1 for the first entry read

  // The text before the dot that starts the extension, and the text after it; ".." and a
  // name whose only dot is its first character have no extension.
  std::string_view Name() const;
  std::string_view Ext() const;
  bool Is_Directory() const;  // attribute bit 10h
};

// The DotAt of FullName: after its last dot; 0 for "..", for a name without a dot and for a
// name whose only dot is its first character. FileList::Append sets it.
std::uint16_t Ext_Dot_At(std::string_view fullName);

enum SortOrderKind : std::uint8_t {
  SortDos = 1,
  SortName = 2,
  SortExt = 3,
  SortSize = 4,
  SortTime = 5,
};

// Counts are 32-bit: a Linux folder may hold more entries than a 16-bit count can number.
class FileList {
 public:
  // Free_Entries: the list empty, the counts zero.
  void Free_Entries();
  // Appends at the tail with Seq = Count + 1 and DotAt from FullName, and updates the counts.
  void Append(FileEntry entry);

  std::int32_t Count() const;
  std::int32_t DirCount() const;  // entries whose attribute byte is exactly 10h
  std::int64_t TotalBytes() const;

  // The Index-th entry (1-based, 1..Count) from the head when Ascending, from the tail
  // otherwise. Constant time.
  const FileEntry& Entry_At(std::int32_t index, bool ascending) const;

  // The gap-halving exchange sort in Order (SortOrderKind); 0 or 1 entries, and an order
  // outside 1..5, leave the list as it is. An entry comes after another by Seq (DOS), by
  // Name and then Ext, by Ext and then Name, by Size, or by Time taken as a signed 32-bit
  // number (the date in the high word); strings compare byte by byte, a prefix first.
  void Sort(std::uint8_t order);

 private:
  std::vector<FileEntry> entries_;  // head first
  std::int32_t dirCount_ = 0;
  std::int64_t totalBytes_ = 0;
};

// Path operations, with the system's separators ('/'; '\' and '/' on Windows, where '\' is
// written). Results are cut to PickerPathMax characters before the separator is added or
// removed.
std::string With_Backslash(std::string_view s);
std::string Strip_Backslash(std::string_view s);
// The folder above D: "/bbs/files/" gives "/bbs/"; a root ("/", "C:\") stays as it is.
std::string Parent_Dir(std::string_view d);
// The sub-folder Name of Dir, ending in a separator.
std::string Sub_Dir(std::string_view dir, std::string_view name);

// Dir (ending in a separator) and Mask from Spec: a bare mask lists StartDir; a spec ending
// in a separator lists that folder with "*.*"; on Windows a drive and a mask ("D:*.ZIP") list
// that drive's current folder, or StartDir when that is no folder; otherwise the folder part
// up to the last separator and the rest as the mask (not cut to an 8.3 length: names here
// are long).
void Split_Spec(std::string_view spec, std::string_view startDir, std::string& dir,
                std::string& mask);

// Shown while a pass reads, before its first search.
using PassProgress = std::function<void()>;

// One pass of the directory search over Dir + Pattern with Attribute (see Read_Directory of
// the picker): appends what it finds. Sets OutOfMemory and stops when free memory falls
// below PassMemoryNeed before the pass or EntryMemoryNeed before a further entry. With
// Attribute exactly 10h only entries whose attribute byte is exactly 10h are kept; "." is
// never kept. False when the folder cannot be read.
bool Read_Pass(FileList& list, const std::string& dir, std::string_view pattern,
               std::uint8_t attribute, bool& outOfMemory, const PassProgress& progress);

// The passes of one reading for SearchAttr (AND 37h), into List emptied first: the folders
// pass ("*.*", 10h) when folders are navigable or selectable and the attribute asks for
// them, then (Mask, attribute AND 2Fh) unless the attribute is exactly 10h. OutOfMemory is
// not cleared here: a flag still set from an earlier reading stops each pass after its
// first entry, so clear it first when that reading should start afresh. Both passes take
// their entries from a single reading of the folder. False when the folder cannot be read.
bool Read_Passes(FileList& list, const std::string& dir, std::string_view mask,
                 std::uint8_t searchAttr, bool folders, bool& outOfMemory,
                 const PassProgress& progress);

}  // namespace ui
