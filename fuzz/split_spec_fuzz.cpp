// The picker's path operations and the wildcard matcher on arbitrary text: a spec, a start
// folder and a name, separated by NUL bytes. Every result must keep the shapes the picker
// relies on: a folder that ends in '/', nothing past the length caps, parents that climb.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::string_view spec = Next_Field(rest);
  const std::string_view startDir = Next_Field(rest);
  const std::string_view name = Next_Field(rest);

  Check_Path_Operations(spec);
  Check_Path_Operations(startDir);
  Check_Split_Spec(spec, startDir);
  Check_Masks(name, rest);
  // Any text as a mask against any name: only its safety is in question here.
  (void)platform::Mask_Matches(spec, name);
  (void)platform::Mask_Matches(name, spec);
  return 0;
}
