#include "platform/dir_search.h"

#include "platform/dos_error.h"
#include "platform/file_names.h"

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

std::uint32_t Pack_Dos_Time(const std::tm& local) {
  const long year = static_cast<long>(local.tm_year) + 1900;
  if (year < 1980) return DosTimeEarliest;
  if (year > 2107) return DosTimeLatest;
  const auto date =
      static_cast<std::uint32_t>((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const auto time =
      static_cast<std::uint32_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | time;
}

int Find_First(const std::string& folder, std::string_view mask, std::uint8_t attr,
               DirSearch& search, DirEntry& entry, SearchKeep keep) {
  std::vector<DirSearch> searches;
  const int rc = Find_All(folder, {SearchRequest{mask, attr, keep}}, searches);
  search = std::move(searches.front());
  if (rc != DosOk) return rc;
  return Find_Next(search, entry);
}

int Find_Next(DirSearch& search, DirEntry& entry) {
  if (search.Next >= search.Found.size()) return DosNoMoreFiles;
  entry = std::move(search.Found[search.Next++]);  // each entry is handed out once
  return DosOk;
}

}  // namespace platform
