#include "ui/file_picker.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "console/screen_areas.h"
#include "console/speaker.h"
#include "console/string_utilities.h"
#include "console/video.h"
#include "platform/cp437.h"
#include "platform/dir_search.h"
#include "platform/file_names.h"
#include "platform/free_memory.h"
#include "platform/program_path.h"
#include "ui/boxes.h"
#include "ui/file_list.h"
#include "ui/file_picker_view.h"
#include "ui/line_editor.h"

namespace ui {

FilePickerOptionsRecord FilePickerOptions;

namespace {

using console::KeyDown;
using console::KeyEnd;
using console::KeyEnter;
using console::KeyEsc;
using console::KeyHome;
using console::KeyLeft;
using console::KeyPgDn;
using console::KeyPgUp;
using console::KeyRight;
using console::KeyUp;

// Extended keys of the picker beyond the named navigation keys: scan code + 128.
constexpr std::uint8_t KeyAltE = 146, KeyAltT = 148, KeyAltO = 152, KeyAltS = 159, KeyAltD = 160;
constexpr std::uint8_t KeyAltZ = 172, KeyAltC = 174, KeyAltB = 176, KeyAltN = 177;
constexpr std::uint8_t KeyF1 = 187, KeyCtrlEnd = 245, KeyCtrlHome = 247;
constexpr std::uint8_t KeySpace = 32;

constexpr std::string_view PathTooLong = "Path too long (max 128 characters)";
constexpr std::string_view CannotRead = "Cannot read folder";
constexpr std::string_view DirectoryBoxTitle = "  Directory of Files  ";
constexpr std::string_view FilenameTitle = "  Enter filename (or Esc)  ";
constexpr std::string_view NoFilesTitle = "  No files  - enter filename  ";

// Help and input boxes: where they go when the picker's box would push them off the right.
constexpr int PopupWidth = 55;
constexpr int PopupFallbackLeft = 11;
constexpr int HelpRows = 14;
constexpr std::uint16_t EmptyListBeepHz = 800, EmptyListBeepMs = 200;

constexpr std::string_view SortLabels[] = {" DOS", " NAME", " EXT", " SIZE", " TIME"};

// Everything one call of Pick_File works with.
struct PickSession {
  PickerView View;
  std::string Spec;
  std::string StartDir;
  std::string Result;
  std::uint16_t Status = PickChosen;
  bool OutOfMemory = false;
  bool Done = false;
};

std::size_t Screen_Cells() { return static_cast<std::size_t>(console::ScreenRows) * console::ScreenColumns; }
std::size_t Screen_Bytes() { return Screen_Cells() * sizeof(console::Cell); }

// The whole screen, saved and put back; a save needs room for the whole page.
class ScreenSave {
 public:
  bool Take() {
    if (platform::Largest_Free_Block() < Screen_Bytes()) return false;
    cells_.resize(Screen_Cells());
    console::Copy_From_Screen(console::VideoBase, cells_.data(), static_cast<std::uint16_t>(cells_.size()));
    return true;
  }
  void Put_Back() const {
    console::Copy_To_Screen(cells_.data(), console::VideoBase, static_cast<std::uint16_t>(cells_.size()));
  }

 private:
  std::vector<console::Cell> cells_;
};

std::uint8_t Upper_Key(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<std::uint8_t>(key - 'a' + 'A') : key;
}

bool Has_Wildcard(std::string_view s) { return s.find_first_of("*?") != std::string_view::npos; }
bool Ends_With_Separator(std::string_view s) { return !s.empty() && platform::Is_Separator(s.back()); }
// A drive ("D:name" on Windows) is a folder part too.
bool Has_Separator(std::string_view s) {
  return s.find_first_of(platform::Path_Separators()) != std::string_view::npos || platform::Root_Length(s) != 0;
}

int Popup_Left(const PickerView& view) {
  return view.Left + PopupWidth > console::ScreenColumns ? PopupFallbackLeft : view.Left;
}

// False when the folder cannot be read; then, when Tell, a box says so and ".." is listed,
// so that the way back is there.
bool Read_Directory(PickSession& s, bool tell = true) {
  PickerView& view = s.View;
  const FilePickerOptionsRecord& o = FilePickerOptions;
  view.List.Free_Entries();
  Draw_Window(view);
  // Each reading starts with the memory it finds, so a short one does not cut the next.
  s.OutOfMemory = false;
  const bool readable =
      Read_Passes(view.List, view.Dir, view.Mask, o.SearchAttr, o.DirNavigation || o.DirSelectable,
                  s.OutOfMemory, [&view] { Show_List_Message(view, "Reading files", true); });
  // A folder that cannot be read still has the way back up.
  if (!readable && tell && o.DirNavigation && !platform::Is_Root(view.Dir)) {
    const platform::DirEntry parent = platform::Parent_Entry(Parent_Dir(view.Dir));
    view.List.Append(FileEntry{.FullName = parent.Name, .Time = parent.Time, .Attr = parent.Attr});
  }
  Draw_Header(view);
  if (view.SortOrder != SortDos) view.List.Sort(view.SortOrder);
  if (view.Count() == 0) {
    Show_List_Message(view, "No files ... ", false);
  } else {
    view.FirstShown = 1;
    view.Current = 1;
    Set_Last_Shown(view);
    Draw_Page(view);
  }
  if (!readable && tell) Error_Box(CannotRead);
  return readable;
}

void Resort(PickerView& view) {
  Clear_List_Area(view);
  Show_List_Message(view, "Sorting files", true);
  view.List.Sort(view.SortOrder);
  view.FirstShown = 1;
  view.Current = 1;
  Set_Last_Shown(view);
  Draw_Page(view);
}

// The box edits code page 437, the names on disk are UTF-8 bytes. What the sysop left of the
// initial text as it was shown (the whole, or its folders up to a '/') keeps its own bytes,
// so a folder whose name the code page cannot show is still found; what was typed becomes
// UTF-8.
std::string Typed_Path_Bytes(std::string_view initial, std::string_view answer) {
  const std::string shownWhole = platform::Cp437_Shown(initial);
  std::vector<std::size_t> ends{initial.size()};
  for (std::size_t i = initial.size(); i-- > 0;)
    if (platform::Is_Separator(initial[i]) && i + 1 != initial.size()) ends.push_back(i + 1);
  for (const std::size_t end : ends) {
    if (end == 0) continue;
    const std::string shown = end == initial.size() ? shownWhole : platform::Cp437_Shown(initial.substr(0, end));
    if (answer.starts_with(shown) && std::string_view(shownWhole).starts_with(shown))
      return std::string(initial.substr(0, end)) + platform::Cp437_Text_To_Utf8(answer.substr(shown.size()));
  }
  return platform::Cp437_Text_To_Utf8(answer);
}

// The box of the directory and filename prompts: the edited text, or nothing on Esc (or the
// right button) and when there is no memory to save the screen.
std::optional<std::string> Input_Box(const PickerView& view, std::string_view title, std::string text) {
  const std::string initial = text;
  text = platform::Cp437_Shown(text);
  const FilePickerOptionsRecord& o = FilePickerOptions;
  ScreenSave save;
  if (!save.Take()) return std::nullopt;
  const int x = Popup_Left(view);
  console::Draw_Box(static_cast<std::int16_t>(x), static_cast<std::int16_t>(view.Top),
                    static_cast<std::int16_t>(x + PopupWidth - 1), static_cast<std::int16_t>(view.Top + 2), o.FrameFg,
                    o.FrameBg, 2);
  console::Write_Centered(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x + PopupWidth),
                          static_cast<std::uint8_t>(view.Top), o.HotFg, o.FrameBg, title);
  // Room for more than a path may hold, so that a path typed or shown past the limit is
  // refused whole rather than cut into another path.
  Ask_Upper(static_cast<std::uint8_t>(x + 1), static_cast<std::uint8_t>(view.Top + 1), PopupWidth - 2, "", 0, text,
            false, console::MaxStringLength);
  save.Put_Back();
  if (LastEditKey == KeyEsc || LastEditKey == console::MouseRightButton) return std::nullopt;
  return Typed_Path_Bytes(initial, text);
}

// Where a typed path starts from: the root it names, the root of Dir's drive ("\x" on
// Windows), the current folder of the drive it names ("D:x"), or else Dir. Typed loses the
// part taken.
std::string Typed_Base(std::string_view dir, std::string_view& typed) {
  const std::size_t root = platform::Root_Length(typed);
  std::string base;
  if (platform::Is_Absolute(typed)) {
    base = typed.substr(0, root);
  } else if (root == 0) {
    base = dir;
  } else if (root == 1) {
    base = dir.substr(0, platform::Root_Length(dir));
  } else if (platform::Same_Name_Ignoring_Case(typed.substr(0, 2), dir.substr(0, 2))) {
    base = dir;
  } else {
    base = platform::Absolute_Path(typed.substr(0, 2));
  }
  typed.remove_prefix(root);
  return base;
}

// A typed path made absolute: a text that does not start at a root lies in the folder listed.
// "." and ".." are resolved on the text alone (links are not followed), never above the root;
// a path whose last part names a folder ("", "." or "..") ends with a separator.
std::string Absolute_Path(std::string_view dir, std::string_view typed) {
  const std::string base = Typed_Base(dir, typed);
  const std::size_t rootLength = platform::Root_Length(base);
  std::string root = With_Backslash(base.substr(0, rootLength));
  std::replace_if(root.begin(), root.end(), platform::Is_Separator, platform::Path_Separator());
  std::string path = base.substr(rootLength);
  path += platform::Path_Separator();
  path += typed;
  const std::string_view last = std::string_view(path).substr(path.find_last_of(platform::Path_Separators()) + 1);
  const bool endsInFolder = last.empty() || last == "." || last == "..";

  std::vector<std::string_view> parts;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find_first_of(platform::Path_Separators(), start), path.size());
    const std::string_view part = std::string_view(path).substr(start, end - start);
    start = end + 1;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
  }
  std::string result = root;
  for (const std::string_view part : parts) {
    result += part;
    result += platform::Path_Separator();
  }
  if (!endsInFolder && result.size() > root.size()) result.pop_back();
  return result;
}

// Paths are refused, never cut: false, after the error box, when Path is too long.
bool Path_Fits(std::string_view path) {
  if (path.size() <= PickerPathMax) return true;
  Error_Box(PathTooLong);
  return false;
}

bool Reread_Spec(PickSession& s, std::string_view spec, bool tell = true) {
  s.Spec = spec;
  Split_Spec(s.Spec, s.StartDir, s.View.Dir, s.View.Mask);
  return Read_Directory(s, tell);
}

void Finish_With(PickSession& s, std::string path) {
  s.Result = std::move(path);
  s.Status = PickChosen;
  s.Done = true;
}

// A typed text asks for a listing when it holds a wildcard or names a folder.
bool Asks_For_Listing(std::string_view typed, std::string_view path) {
  return Has_Wildcard(typed) || Ends_With_Separator(path);
}

void Help_Screen(const PickerView& view) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  ScreenSave save;
  if (!save.Take()) return;
  const int screenRows = console::ScreenRows;
  const int x = Popup_Left(view);
  const int y = view.Top + HelpRows > screenRows ? (screenRows - HelpRows) / 2 - 1 : view.Top;
  console::Draw_Box(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                    static_cast<std::int16_t>(x + PopupWidth - 1), static_cast<std::int16_t>(y + HelpRows - 1),
                    o.FrameFg, o.FrameBg, 1);

  const auto centred = [&](int row, std::uint8_t fore, std::string_view text) {
    console::Write_Centered(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(x + PopupWidth),
                            static_cast<std::uint8_t>(row), fore, o.FrameBg, text);
  };
  std::string current = " Current: ";
  current += SortLabels[std::clamp<int>(view.SortOrder, 1, 5) - 1];
  current += view.Ascending ? " in ASCENDING order" : " in DESCENDING order";
  current += view.Zoomed ? " (Zoomed) " : " (not zoomed) ";
  centred(y + HelpRows - 1, o.HotFg, current);

  struct HelpLine {
    int Row;
    std::string_view Label, Text;
  };
  const auto lines = [&](std::initializer_list<HelpLine> list) {
    for (const HelpLine& line : list) {
      console::Put_Text(x + 4, y + line.Row, console::Make_Attr(o.HotFg, o.FrameBg), line.Label);
      console::Put_Text(x + 12, y + line.Row, console::Make_Attr(o.FrameFg, o.FrameBg), line.Text);
    }
  };
  if (o.SortKeys) {
    lines({{2, "Alt-D", "sort in native DOS order"},
           {3, "Alt-N", "sort alphabetically by file Name"},
           {4, "Alt-E", "sort alphabetically by file Extension"},
           {5, "Alt-S", "sort by file Size"},
           {6, "Alt-T", "sort by date/Time of file"},
           {7, "Alt-O", "sort in ascending or descending Order"}});
  } else {
    centred(y + 3, o.FrameFg, "SORTING DISABLED");
  }
  if (o.ZoomKey) lines({{9, "Alt-Z", "toggle long/short box size"}});
  if (o.DirNavigation) {
    lines({{11, "Alt-C", "change to new drive/directory"}, {12, "Alt-B", "backup to parent directory"}});
  }
  centred(y, static_cast<std::uint8_t>(o.FrameFg + 128), " press any key ... ");

  console::Read_Key();
  save.Put_Back();
}

// Redraws the page after F or C changed.
void Show_Page(PickerView& view) {
  Set_Last_Shown(view);
  Draw_Page(view);
}

// The bar to entry To; the page scrolls a row when To lies off it.
void Step_To(PickerView& view, std::int32_t to) {
  if (to < view.FirstShown) {
    view.Current = to;
    view.FirstShown -= view.Cols;
    Show_Page(view);
  } else if (to > view.LastShown) {
    view.Current = to;
    view.FirstShown += view.Cols;
    Show_Page(view);
  } else {
    Move_Bar(view, to);
  }
}

void Go_To_First(PickerView& view) {
  if (view.FirstShown > 1) {
    view.Current = 1;
    view.FirstShown = 1;
    Show_Page(view);
  } else {
    Move_Bar(view, 1);
  }
}

void Key_Home(PickerView& view) {
  if (view.Cols == 1) {
    Go_To_First(view);
    return;
  }
  const std::int32_t intoRow = (view.Current - 1) % view.Cols;
  if (intoRow != 0) Move_Bar(view, view.Current - intoRow);
}

void Key_End(PickerView& view) {
  const std::int32_t n = view.Count();
  if (view.Cols == 1) {
    if (view.LastShown < n) {
      view.Current = n;
      view.FirstShown = n - view.ListRows + 1;
      view.LastShown = n;
      Draw_Page(view);
    } else {
      Move_Bar(view, n);
    }
    return;
  }
  const std::int32_t inRow = view.Current % view.Cols;
  if (inRow != 0) Move_Bar(view, std::min(view.Current + view.Cols - inRow, view.LastShown));
}

void Key_Ctrl_End(PickerView& view) {
  const std::int32_t n = view.Count();
  if (view.LastShown < n) {
    view.Current = n;
    Align_Last_Page(view, n);
    Draw_Page(view);
  } else {
    Move_Bar(view, n);
  }
}

void Key_Page_Up(PickerView& view) {
  const std::int32_t page = view.Page_Size();
  if (view.FirstShown > 1) view.FirstShown = std::max(1, view.FirstShown - page);
  view.Current = std::max(1, view.Current - page);
  Show_Page(view);
}

void Key_Page_Down(PickerView& view) {
  const std::int32_t n = view.Count();
  const std::int32_t page = view.Page_Size();
  if (view.LastShown == n) {
    Move_Bar(view, view.LastShown);
    return;
  }
  view.FirstShown += page;
  view.LastShown += page;
  view.Current += page;
  if (view.LastShown > n) {
    Align_Last_Page(view, n);
    if (view.Current > view.LastShown) {
      view.Current = view.LastShown;
    } else {
      while (view.Current < view.FirstShown) view.Current += view.Cols;
    }
  }
  Draw_Page(view);
}

// The first page, from a fresh window and header (after a change of view or of the box).
void Redraw_All(PickerView& view) {
  Draw_Window(view);
  Draw_Header(view);
  Draw_Page(view);
}

void Switch_View(PickerView& view, const ScreenSave& saved) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  view.Long = !view.Long;
  saved.Put_Back();
  Compute_Geometry(view);
  if (view.Zoomed) {
    view.Bottom = o.ZoomBottom;
    view.ListRows = view.Bottom - view.ListTop - 1;
  }
  // The page that holds C. Its last page is aligned like every other last page, so that its
  // rows start where the rows of the first page do and Home, End and the mouse keep to them.
  const std::int32_t n = view.Count();
  const std::int32_t page = view.Page_Size();
  view.FirstShown = 1;
  for (;;) {
    view.LastShown = view.FirstShown + page - 1;
    if (view.LastShown >= n) {
      view.LastShown = n;
      if (view.FirstShown > 1) Align_Last_Page(view, n);
      break;
    }
    if (view.Current <= view.LastShown) break;
    view.FirstShown += page;
  }
  Redraw_All(view);
}

void Zoom(PickerView& view, const ScreenSave& saved) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  if (view.Zoomed) {
    saved.Put_Back();
    view.Zoomed = false;
    view.Bottom = view.NormalBottom;
  } else if (o.ZoomBottom > view.Bottom && o.ZoomBottom <= console::ScreenRows) {
    saved.Put_Back();
    view.Zoomed = true;
    view.Bottom = o.ZoomBottom;
  } else {
    return;
  }
  view.ListRows = view.Bottom - view.ListTop - 1;
  Set_Last_Shown(view);
  view.Current = std::min(view.Current, view.LastShown);
  Redraw_All(view);
}

void Choose_Current(PickSession& s) {
  PickerView& view = s.View;
  const FileEntry& entry = view.Entry(view.Current);
  const std::string& name = entry.FullName;
  if (!entry.Is_Directory()) {
    std::string path = view.Dir + name;
    if (Path_Fits(path)) Finish_With(s, std::move(path));
    return;
  }

  const bool selectable = FilePickerOptions.DirSelectable;
  std::string dir;
  if (name == "..") {
    dir = Parent_Dir(view.Dir);
  } else {
    // The folder is kept with its separator while listed, without it when returned.
    if (!Path_Fits(view.Dir + name + (selectable ? "" : std::string(1, platform::Path_Separator())))) return;
    dir = Sub_Dir(view.Dir, name);
  }
  view.Dir = dir;
  if (selectable) {
    Finish_With(s, platform::Is_Root(dir) ? dir : Strip_Backslash(dir));
    return;
  }
  Read_Directory(s);
}

void Directory_Box(PickSession& s) {
  PickerView& view = s.View;
  const std::optional<std::string> answer = Input_Box(view, DirectoryBoxTitle, view.Dir + view.Mask);
  if (!answer) return;
  const std::string spec = Absolute_Path(view.Dir, *answer);
  if (!Path_Fits(spec)) return;
  const std::string oldDir = view.Dir;
  const std::string oldMask = view.Mask;
  // A folder that cannot be read lists nothing, as far as this box is concerned.
  if (!Reread_Spec(s, spec, false) || view.Count() == 0) {
    console::Sound_Tone(EmptyListBeepHz, EmptyListBeepMs);
    view.Dir = oldDir;
    view.Mask = oldMask;
    Read_Directory(s);
  }
}

void Filename_Prompt(PickSession& s, char first) {
  const std::string answer = Input_Box(s.View, FilenameTitle, std::string(1, first)).value_or("");
  if (answer.empty()) return;
  std::string path = Absolute_Path(s.View.Dir, answer);
  if (!Path_Fits(path)) return;
  if (Asks_For_Listing(answer, path)) {
    Reread_Spec(s, path);
  } else {
    Finish_With(s, std::move(path));
  }
}

// Asked while the list is empty, until a listing has entries or the loop ends. A name with
// a folder part is asked again.
void No_Files_Prompt(PickSession& s) {
  while (!s.Done && s.View.Count() == 0) {
    const std::string answer = Input_Box(s.View, NoFilesTitle, "").value_or("");
    if (answer.empty()) {
      s.Result.clear();
      s.Status = PickNothing;
      s.Done = true;
      continue;
    }
    std::string path = Absolute_Path(s.View.Dir, answer);
    if (!Path_Fits(path)) continue;
    if (Asks_For_Listing(answer, path)) {
      Reread_Spec(s, path);
    } else if (!Has_Separator(answer)) {
      Finish_With(s, std::move(path));
    }
  }
}

std::uint8_t Sort_Order_Of(std::uint8_t key) {
  switch (key) {
    case KeyAltD: return SortDos;
    case KeyAltN: return SortName;
    case KeyAltE: return SortExt;
    case KeyAltS: return SortSize;
    case KeyAltT: return SortTime;
    default: return 0;
  }
}

void Handle_Key(PickSession& s, const ScreenSave& saved, std::uint8_t typed) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  PickerView& view = s.View;
  const std::int32_t c = view.Current;
  const std::int32_t k = view.Cols;
  const std::int32_t n = view.Count();
  const std::uint8_t key = Upper_Key(typed);

  switch (key) {
    case KeyUp:
    case console::MouseUp:
      if (c > k) Step_To(view, c - k);
      return;
    case KeyDown:
    case console::MouseDown:
      if (c + k <= n) Step_To(view, c + k);
      return;
    case KeyLeft:
      if (c > 1) Step_To(view, c - 1);
      return;
    case KeyRight:
      if (c < n) Step_To(view, c + 1);
      return;
    case console::MouseLeftMove:
      if (k > 1 && c % k != 1) Move_Bar(view, c - 1);
      return;
    case console::MouseRightMove:
      if (c % k != 0 && c < view.LastShown) Move_Bar(view, c + 1);
      return;
    case KeyHome: Key_Home(view); return;
    case KeyEnd: Key_End(view); return;
    case KeyCtrlHome:
      if (c > 1) Go_To_First(view);
      return;
    case KeyCtrlEnd:
      if (c < n) Key_Ctrl_End(view);
      return;
    case KeyPgUp:
      if (c > 1) Key_Page_Up(view);
      return;
    case KeyPgDn:
      if (c < n) Key_Page_Down(view);
      return;
    case KeyEnter:
    case console::MouseLeftButton: Choose_Current(s); return;
    case KeyEsc:
    case console::MouseRightButton:
      if (o.EscAllowed) {
        s.Status = PickCancelled;
        s.Result.clear();
        s.Done = true;
      }
      return;
    case KeySpace:
      if (o.SpaceToggle) Switch_View(view, saved);
      return;
    case KeyAltZ:
      if (o.ZoomKey) Zoom(view, saved);
      return;
    case KeyAltO:
      if (o.SortKeys) {
        view.Ascending = !view.Ascending;
        view.FirstShown = 1;
        view.Current = 1;
        Show_Page(view);
      }
      return;
    case KeyF1:
      if (o.HelpKey) Help_Screen(view);
      return;
    case KeyAltB:
      if (o.DirNavigation && !platform::Is_Root(view.Dir)) {
        view.Dir = Parent_Dir(view.Dir);
        Read_Directory(s);
      }
      return;
    case KeyAltC:
      if (o.DirNavigation) Directory_Box(s);
      return;
    default: break;
  }

  if (const std::uint8_t order = Sort_Order_Of(key); order != 0) {
    if (o.SortKeys && order != view.SortOrder) {
      view.SortOrder = order;
      Resort(view);
    }
    return;
  }
  // The prompt starts with the key as typed: paths here are case-sensitive.
  if (o.TypeName && key >= 33 && key <= 126) Filename_Prompt(s, static_cast<char>(typed));
}

}  // namespace

void Init_File_Picker() {
  FilePickerOptions = FilePickerOptionsRecord{};
  if (!console::ColorScreen) {
    FilePickerOptionsRecord& o = FilePickerOptions;
    o.FrameFg = 15;
    o.FrameBg = 0;
    o.HotFg = 15;
    o.DirFg = 7;
    o.BarFg = 0;
    o.BarBg = 7;
  }
  console::MouseColThreshold = 3;
}

std::string Pick_File(std::string_view mask, std::uint16_t& status) {
  const FilePickerOptionsRecord& o = FilePickerOptions;
  PickSession s;
  PickerView& view = s.View;
  view.Long = o.StartLong;
  view.SortOrder = o.StartSort;
  view.Ascending = o.StartAscending == 1;

  ScreenSave saved;
  if (!saved.Take()) {
    status = PickNoMemory;
    return {};
  }
  std::uint8_t cursorCol = 0, cursorRow = 0, cursorTop = 0, cursorBottom = 0;
  console::Get_Cursor(cursorCol, cursorRow, cursorTop, cursorBottom);
  console::Cursor_Off();
  const auto restore_cursor = [&] {
    console::Set_Cursor_Pos(cursorCol, cursorRow);
    console::Set_Cursor_Shape(cursorTop, cursorBottom);
  };

  if (!platform::Current_Folder(s.StartDir)) {
    restore_cursor();
    status = PickNoCurrentDir;
    return {};
  }
  // A bare mask lists the current folder; its path must fit, since paths are never cut.
  if (s.StartDir.size() + (platform::Is_Root(s.StartDir) ? 0 : 1) > PickerPathMax) {
    Error_Box(PathTooLong);
    restore_cursor();
    status = PickNoCurrentDir;
    return {};
  }

  s.Status = PickChosen;
  s.Spec = mask.substr(0, PickerPathMax);
  Split_Spec(s.Spec, s.StartDir, view.Dir, view.Mask);
  Compute_Geometry(view);
  view.NormalBottom = view.Bottom;
  Read_Directory(s);
  if (s.OutOfMemory) {
    s.Status = PickNoMemory;
    s.Done = true;
  }

  No_Files_Prompt(s);
  while (!s.Done) {
    Handle_Key(s, saved, console::Read_Key());
    No_Files_Prompt(s);
  }

  if (o.RestoreScreen) saved.Put_Back();
  restore_cursor();
  status = s.Status;
  if (s.Status != PickChosen) s.Result.clear();
  return s.Result;
}

}  // namespace ui
