// The picker over Windows paths: '\' written and '/' read, a drive's root as the top, drive
// letters in typed paths.
#include "ui/file_picker.h"

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/file_names.h"
#include "tests/ui/file_picker_fixture.h"

namespace ui {
namespace {

using namespace picker_test;

std::string Header_Path() { return Trimmed(UiTest::Text(7, 6, 70)); }

TEST_F(FilePickerTest, FoldersAndFilesAreChosenWithBackslashes) {
  FilePickerOptions.StartLong = false;
  const std::string here = folder_.Path();  // ends in '\'
  std::filesystem::create_directories(here + "SUB\\INNER");
  test_support::Make_Sized_File(here + "X.TXT");
  test_support::Make_Sized_File(here + "SUB\\INNER\\Y.TXT");
  List_Folder(here + "SUB");
  Pick("*.*", {}, {[&] { EXPECT_EQ(Header_Path(), here + "SUB\\*.*"); }});
  EXPECT_EQ(Pick("*.*", {Right, Enter, Right, Enter}), here + "SUB\\INNER\\Y.TXT");
  EXPECT_EQ(Pick("*.*", {AltB, Right, Right, Enter}), here + "X.TXT");
  FilePickerOptions.DirSelectable = true;
  EXPECT_EQ(Pick("*.*", {Right, Enter}), here + "SUB\\INNER");
}

TEST_F(FilePickerTest, TheRootOfADriveIsTheTop) {
  FilePickerOptions.StartLong = false;
  const std::string root = folder_.Path().substr(0, platform::Root_Length(folder_.Path()));
  ASSERT_EQ(root.size(), 3u) << folder_.Path();
  List_Folder(root);
  std::vector<platform::TextCell> before;
  Pick("*.*", {}, {[&] {
                     EXPECT_EQ(Header_Path(), root + "*.*");
                     EXPECT_NE(Slot(0), "..");
                     before = Snapshot();
                   },
                   [this] { device_.Queue_Key(AltB); }, [&] { EXPECT_TRUE(Same_Cells(before, Snapshot())); }});
  EXPECT_EQ(status_, PickCancelled);

  // A folder just below the root climbs to it, and the root is returned whole.
  List_Folder(root + folder_.Path().substr(3, folder_.Path().find('\\', 3) - 3));
  FilePickerOptions.DirSelectable = true;
  EXPECT_EQ(Pick("*.*", {Enter}), root);
}

TEST_F(FilePickerTest, TypedWindowsPathsAreResolvedInTheFolderListed) {
  FilePickerOptions.StartLong = false;
  const std::string here = folder_.Path();
  const std::string drive = here.substr(0, 2);  // "C:"
  std::filesystem::create_directory(here + "SUB");
  test_support::Make_Sized_File(here + "SUB\\IN.TXT");
  test_support::Make_Sized_File(here + "A.TXT");
  List_Folder(here);
  const BiosKey clear = AltD;
  const auto typed = [](std::initializer_list<BiosKey> before, std::string_view text) {
    std::vector<BiosKey> keys(before);
    for (const char c : text) keys.push_back(Key(c));
    return keys;
  };
  struct Case {
    const char* What;
    std::vector<BiosKey> Keys;
    std::string Result;  // after Right and Enter, or Esc
    std::string Listed;  // the header's path before them
  };
  const Case cases[] = {
      {"slashes become backslashes", typed({}, "SUB/IN.TXT\r"), here + "SUB\\IN.TXT", ""},
      {"a folder part with ..", typed({}, "SUB\\..\\A.TXT\r"), here + "A.TXT", ""},
      {"a mask in a sub-folder", typed({}, "sub\\*.*\r"), here + "sub\\IN.TXT", here + "sub\\*.*"},
      {"the same drive without a folder", typed({}, drive + "A.TXT\r"), here + "A.TXT", ""},
      {"a whole path with '/'", typed({AltC, clear}, drive + "/" + here.substr(3) + "SUB/*.TXT\r"),
       here + "SUB\\IN.TXT", here + "SUB\\*.TXT"},
      {"a leading backslash is the drive's root", typed({AltC, clear}, "\\\r"), "", drive + "\\*.*"},
      {"never above the root", typed({AltC, clear}, drive + "\\..\\..\\\r"), "", drive + "\\*.*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test_support::Queue_Keys(device_, std::span(c.Keys));
    std::string listed;
    steps_.assign({[&] {
      listed = Header_Path();
      if (!c.Result.empty()) test_support::Queue_Keys(device_, {Right, Enter});
    }});
    EXPECT_EQ(Pick_File("*.TXT", status_), c.Result);
    if (!c.Listed.empty()) {
      EXPECT_EQ(listed, c.Listed);
    }
  }
}

}  // namespace
}  // namespace ui
