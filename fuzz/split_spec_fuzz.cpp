// The picker's path operations, the wildcard matcher and the list's sort on arbitrary text: a
// typed path, a start folder, a name, the letters to flip in the name, then the names of a
// folder's entries, all separated by NUL bytes. Every result must keep the shapes the picker
// relies on: a folder that ends in '/', nothing past the length caps, parents that climb, and
// every sort order exactly the one the plain exchange of whole entries gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dir_search.h"
#include "ui/file_list.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

bool Starts_With(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string_view Next_Field(std::string_view& rest) {
  const auto end = rest.find('\0');
  const std::string_view field = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return field;
}

void Check_Path_Operations(std::string_view s) {
  const std::string_view cut = s.substr(0, ui::PickerPathMax);

  const std::string with = ui::With_Backslash(s);
  Check(with == cut || with == std::string(cut) + "/");
  Check(with.back() == '/');

  const std::string without = ui::Strip_Backslash(s);
  Check(without == cut || without + "/" == cut);

  // Each parent is a shorter prefix until the root or the empty folder, which stay put.
  std::string d(s);
  for (;;) {
    const std::string parent = ui::Parent_Dir(d);
    Check(parent.size() <= ui::PickerPathMax);
    Check(Starts_With(d, parent));
    Check(parent.empty() || parent.back() == '/');
    if (parent == d) {
      Check(d.empty() || d == "/");
      break;
    }
    Check(parent.size() < d.size());
    d = parent;
  }
}

void Check_Split_Spec(std::string_view spec, std::string_view startDir) {
  std::string dir, mask;
  ui::Split_Spec(spec, startDir, dir, mask);
  const std::string_view cut = spec.substr(0, ui::PickerPathMax);
  Check(!dir.empty() && dir.back() == '/');
  Check(mask.size() <= ui::PickerPathMax);
  Check(mask.find('/') == std::string::npos);
  if (cut.find('/') == std::string_view::npos) {
    Check(mask == cut);
    Check(dir == ui::With_Backslash(startDir));
  } else {
    Check(dir.size() <= ui::PickerPathMax);
    Check(dir + (mask == "*.*" && cut.back() == '/' ? "" : mask) == cut);
  }
}

void Check_Masks(std::string_view name, std::string_view flips) {
  Check(platform::Mask_Matches("*", name));
  Check(platform::Mask_Matches("*.*", name));
  if (name.find_first_of("*?") == std::string_view::npos) {
    // The name as a mask, with letters in another case, still finds it.
    std::string mask(name);
    for (std::size_t i = 0; i < mask.size(); ++i) {
      const bool flip = i < flips.size() && (flips[i] & 1) != 0;
      const char c = mask[i];
      if (flip && c >= 'a' && c <= 'z') mask[i] = static_cast<char>(c - 'a' + 'A');
      if (flip && c >= 'A' && c <= 'Z') mask[i] = static_cast<char>(c - 'A' + 'a');
    }
    Check(platform::Mask_Matches(mask, name));
  }

  ui::FileList list;
  list.Append(ui::FileEntry{std::string(name)});
  const ui::FileEntry& entry = list.Entry_At(1, true);
  const std::string whole = entry.DotAt == 0 ? std::string(entry.Name())
                                             : std::string(entry.Name()) + "." + std::string(entry.Ext());
  Check(whole == name);
}

// True when A comes after B in Order, by the rule itself rather than by keys.
bool Comes_After(const ui::FileEntry& a, const ui::FileEntry& b, std::uint8_t order) {
  const auto text_after = [](std::string_view a1, std::string_view a2, std::string_view b1, std::string_view b2) {
    const int first = a1.compare(b1);
    return first > 0 || (first == 0 && a2.compare(b2) > 0);
  };
  switch (order) {
    case ui::SortDos: return a.Seq > b.Seq;
    case ui::SortName: return text_after(a.Name(), a.Ext(), b.Name(), b.Ext());
    case ui::SortExt: return text_after(a.Ext(), a.Name(), b.Ext(), b.Name());
    case ui::SortSize: return a.Size > b.Size;
    default: return static_cast<std::int32_t>(a.Time) > static_cast<std::int32_t>(b.Time);
  }
}

// The gap-halving exchange sort over the entries themselves: what FileList::Sort, which
// exchanges keys, must match, equal keys included.
std::vector<ui::FileEntry> Exchange_Sort(std::vector<ui::FileEntry> entries, std::uint8_t order) {
  const std::size_t count = entries.size();
  for (std::size_t gap = count / 2; gap > 0; gap /= 2) {
    bool swapped;
    do {
      swapped = false;
      for (std::size_t i = 0; i + gap < count; ++i) {
        if (Comes_After(entries[i], entries[i + gap], order)) {
          std::swap(entries[i], entries[i + gap]);
          swapped = true;
        }
      }
    } while (swapped);
  }
  return entries;
}

void Check_Sort(std::string_view rest) {
  constexpr int MaxEntries = 64;
  ui::FileList list;
  for (int n = 0; !rest.empty() && n < MaxEntries; ++n) {
    const std::string_view name = Next_Field(rest);
    ui::FileEntry entry{std::string(name)};
    // Few sizes and times, so that equal keys are common; a first byte from 128 on sets the
    // time's top bit, where the signed comparison matters.
    entry.Size = static_cast<std::int64_t>(name.size() % 3);
    entry.Time = name.empty() ? 0 : static_cast<std::uint32_t>(static_cast<unsigned char>(name[0])) << 24;
    list.Append(std::move(entry));
  }
  std::vector<ui::FileEntry> read;
  for (std::int32_t i = 1; i <= list.Count(); ++i) read.push_back(list.Entry_At(i, true));

  for (std::uint8_t order = ui::SortDos; order <= ui::SortTime; ++order) {
    ui::FileList sorted = list;
    sorted.Sort(order);
    const std::vector<ui::FileEntry> expected = Exchange_Sort(read, order);
    for (std::int32_t i = 1; i <= sorted.Count(); ++i) Check(sorted.Entry_At(i, true).Seq == expected[i - 1].Seq);
    sorted.Sort(ui::SortDos);
    for (std::int32_t i = 1; i <= sorted.Count(); ++i) Check(sorted.Entry_At(i, true).Seq == i);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view spec = Next_Field(rest);
  const std::string_view startDir = Next_Field(rest);
  const std::string_view name = Next_Field(rest);
  const std::string_view flips = Next_Field(rest);

  Check_Path_Operations(spec);
  Check_Path_Operations(startDir);
  Check_Split_Spec(spec, startDir);
  Check_Masks(name, flips);
  Check_Sort(rest);
  // Any text as a mask against any name: only its safety is in question here.
  (void)platform::Mask_Matches(spec, name);
  (void)platform::Mask_Matches(name, spec);
  return 0;
}
