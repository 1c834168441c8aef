// Directory search by folder, wildcard mask and attribute, with the results a DOS search
// gives (attribute byte, packed date and time, size), over a folder of this system.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::uint8_t AttrReadOnly = 0x01;
inline constexpr std::uint8_t AttrHidden = 0x02;
inline constexpr std::uint8_t AttrSystem = 0x04;
inline constexpr std::uint8_t AttrVolume = 0x08;
inline constexpr std::uint8_t AttrDirectory = 0x10;
inline constexpr std::uint8_t AttrArchive = 0x20;

struct DirEntry {
  std::string Name;        // exactly as the folder holds it
  std::uint8_t Attr = 0;
  std::uint32_t Time = 0;  // DOS date in the high 16 bits, time in the low 16
  std::uint64_t Size = 0;  // 0 for folders
};

// A search in progress: Find_First fills it, Find_Next steps through it.
struct DirSearch {
  std::vector<DirEntry> Found;
  std::size_t Next = 0;
};

// What a search returns: every entry its attribute admits, or only plain folders (attribute
// byte exactly 10h), which lets a folders-only reading of a large folder pass over its files
// without a stat each.
enum class SearchKeep : std::uint8_t { Admitted, PlainFolders };

// One of several searches of a folder made with a single reading of it.
struct SearchRequest {
  std::string_view Mask;
  std::uint8_t Attr = 0;
  SearchKeep Keep = SearchKeep::Admitted;
};

// Reads Folder once and fills Searches, one per request in the same order, with what
// Find_First would find for each request; Find_Next steps through each. Returns 0, or
// DosPathNotFound (3) when Folder cannot be read (Searches are then empty).
int Find_All(const std::string& folder, const std::vector<SearchRequest>& requests,
             std::vector<DirSearch>& searches);

// Starts a search of Folder (with or without a trailing separator; empty is the current folder)
// for names matching Mask whose attributes Attr admits. Returns 0 and the first entry,
// DosNoMoreFiles (18) when nothing matches, or DosPathNotFound (3) when Folder cannot be read.
int Find_First(const std::string& folder, std::string_view mask, std::uint8_t attr, DirSearch& search,
               DirEntry& entry, SearchKeep keep = SearchKeep::Admitted);
// The ".." entry for a folder that cannot be read, with the time of ParentFolder.
DirEntry Parent_Entry(const std::string& parentFolder);
// The next entry of the search, or DosNoMoreFiles.
int Find_Next(DirSearch& search, DirEntry& entry);

// True when Name matches Mask by the case-insensitive DOS wildcard rules.
bool Mask_Matches(std::string_view mask, std::string_view name);

// True when a search for Attr returns an entry with attribute byte EntryAttr: hidden, system
// and folder entries only when Attr asks for them.
bool Attr_Admits(std::uint8_t attr, std::uint8_t entryAttr);

// A modification time in local time, packed as a DOS date and time, years clamped to 1980..2107.
std::uint32_t Pack_Dos_Time(std::time_t when);
// The same for a time already broken down into local time.
std::uint32_t Pack_Dos_Time(const std::tm& local);
inline constexpr std::uint32_t DosTimeEarliest = (1u << 5 | 1u) << 16;  // 1 Jan 1980 00:00:00
inline constexpr std::uint32_t DosTimeLatest =                          // 31 Dec 2107 23:59:58
    (127u << 9 | 12u << 5 | 31u) << 16 | (23u << 11 | 59u << 5 | 29u);

}  // namespace platform
