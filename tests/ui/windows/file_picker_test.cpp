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

TEST_F(FilePickerTest, FoldersAndFilesAreChosenWithBackslashes) {
  // Set before each group of picks, so that the key sequences below meet the same kind of list.
  FilePickerOptions.StartLong = false;
  const std::string here = folder_.Path();  // ends in '\'
  std::filesystem::create_directories(here + "SUB\\INNER");
  test_support::Make_Sized_File(here + "X.TXT");
  test_support::Make_Sized_File(here + "SUB\\INNER\\Y.TXT");
  List_Folder(here + "SUB");
  // No keys are given, so the header is looked at while the picker waits.
  Pick("*.*", {}, {[&] { EXPECT_EQ(Header_Path(), here + "SUB\\*.*"); }});
  // The first Right and Enter go into INNER, the second pair takes the file there.
  EXPECT_EQ(Pick("*.*", {Right, Enter, Right, Enter}), here + "SUB\\INNER\\Y.TXT");
  // AltB climbs from SUB to its parent, where two steps right reach X.TXT, past the entries for
  // the parent and SUB.
  EXPECT_EQ(Pick("*.*", {AltB, Right, Right, Enter}), here + "X.TXT");
  FilePickerOptions.DirSelectable = true;
  // The same keys that entered INNER now return it, without a closing backslash.
  EXPECT_EQ(Pick("*.*", {Right, Enter}), here + "SUB\\INNER");
}

TEST_F(FilePickerTest, TheRootOfADriveIsTheTop) {
  FilePickerOptions.StartLong = false;
  const std::string root = folder_.Path().substr(0, platform::Root_Length(folder_.Path()));
  // A root such as "C:\" has three characters; the code below that cuts out the first folder name
  // starts at index 3 and relies on it.
  ASSERT_EQ(root.size(), 3u) << folder_.Path();
  List_Folder(root);
  // Shared by the stages: the first fills it, the second queues AltB, and the third checks that
  // trying to climb from the root has changed no cell.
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
  // The list opens on the parent entry, so Enter alone chooses the root. It keeps its backslash,
  // unlike INNER above, because "C:" by itself means the drive's current folder.
  EXPECT_EQ(Pick("*.*", {Enter}), root);
}

TEST_F(FilePickerTest, TypedWindowsPathsAreResolvedInTheFolderListed) {
  FilePickerOptions.StartLong = false;
  const std::string here = folder_.Path();
  // Taken from the temporary folder, so the cases hold on whichever drive it lies.
  const std::string drive = here.substr(0, 2);  // "C:"
  std::filesystem::create_directory(here + "SUB");
  // The two files lie in different folders, so the path returned shows which folder a typed line
  // was resolved in.
  test_support::Make_Sized_File(here + "SUB\\IN.TXT");
  test_support::Make_Sized_File(here + "A.TXT");
  List_Folder(here);
  const BiosKey clear = AltD;  // empties the edited line
  // A typed file is returned at once and has no listing to expect. A mask or a folder gives a new
  // listing, named in the last column; where no file is then taken, the path is empty. "sub" stays
  // in the case typed, since Windows finds SUB either way. Each ".." at the root is dropped, so
  // two of them still list the root.
  const TypedCase cases[] = {
      {"slashes become backslashes", Typed({}, "SUB/IN.TXT\r"), here + "SUB\\IN.TXT", ""},
      {"a folder part with ..", Typed({}, "SUB\\..\\A.TXT\r"), here + "A.TXT", ""},
      {"a mask in a sub-folder", Typed({}, "sub\\*.*\r"), here + "sub\\IN.TXT", here + "sub\\*.*"},
      {"the same drive without a folder", Typed({}, drive + "A.TXT\r"), here + "A.TXT", ""},
      {"a whole path with '/'", Typed({AltC, clear}, drive + "/" + here.substr(3) + "SUB/*.TXT\r"),
       here + "SUB\\IN.TXT", here + "SUB\\*.TXT"},
      {"a leading backslash is the drive's root", Typed({AltC, clear}, "\\\r"), "", drive + "\\*.*"},
      {"never above the root", Typed({AltC, clear}, drive + "\\..\\..\\\r"), "", drive + "\\*.*"},
  };
  Run_Typed_Cases(cases);
}

}  // namespace
}  // namespace ui
