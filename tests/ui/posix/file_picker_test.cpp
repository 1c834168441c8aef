// The picker over POSIX paths: '/' written, "/" the top, folders that may not be read.
#include "ui/file_picker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/ui/file_picker_fixture.h"

namespace ui {
namespace {

using namespace picker_test;

TEST_F(FilePickerTest, EnterOpensFoldersAndChoosesFiles) {
  const std::string sub = folder_ / "SUB";
  std::filesystem::create_directories(sub + "/INNER");
  test_support::Make_Sized_File(folder_ / "X.TXT");
  test_support::Make_Sized_File(sub + "/INNER/Y.TXT");
  List_Folder(sub);
  // In SUB: "..", INNER. Enter on ".." lists the folder above: "..", SUB, X.TXT.
  EXPECT_EQ(Pick("*.*", {Enter, Right, Right, Enter}), folder_ / "X.TXT");
  EXPECT_EQ(status_, PickChosen);
  EXPECT_EQ(Pick("*.*", {Right, Enter, Right, Enter}), sub + "/INNER/Y.TXT");
  // Alt-B lists the folder above as well.
  EXPECT_EQ(Pick("*.*", {AltB, Right, Right, Enter}), folder_ / "X.TXT");

  FilePickerOptions.DirSelectable = true;
  EXPECT_EQ(Pick("*.*", {Right, Enter}), sub + "/INNER");
  // The root is returned as "/", not as an empty path.
  FilePickerOptions.StartLong = false;
  const std::string& path = folder_.Path();
  List_Folder(path.substr(0, path.find('/', 1)));  // the temporary folder's top folder
  const std::string root = Pick("*.*", {}, {[this] {
    for (int slot = 0; slot < 40; ++slot) {
      if (Slot(slot) == "..") {
        for (int i = 0; i < slot; ++i) device_.Queue_Key(Right);
        device_.Queue_Key(Enter);
        return;
      }
    }
  }});
  if (status_ != PickCancelled) {  // Esc when ".." is not on the first page
    EXPECT_EQ(root, "/");
  }
}

TEST_F(FilePickerTest, AFolderThatCannotBeReadSaysSoAndLeadsBack) {
  FilePickerOptions.StartLong = false;
  const std::string here = folder_.Path();
  const std::string sub = here + "SUB";
  test_support::Make_Sized_File(folder_ / "X.TXT");
  List_Folder(here);
  const auto header_path = [] { return Trimmed(Text(7, 6, 70)); };
  struct Case {
    const char* What;
    std::function<void()> Break;
    bool AsRootToo;  // root reads every folder whatever its mode
    BiosKey Back;
  };
  const Case cases[] = {
      {"a folder gone since it was listed", [&] { std::filesystem::remove(sub); }, true, Enter},
      {"the same, back by Alt-B", [&] { std::filesystem::remove(sub); }, true, AltB},
      {"a folder the user may not read", [&] { chmod(sub.c_str(), 0); }, false, Enter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    if (!c.AsRootToo && geteuid() == 0) continue;
    std::filesystem::create_directory(sub);
    bool told = false;
    std::string inside, back;
    Pick("*.*", {}, {[&] {
           c.Break();
           test_support::Queue_Keys(device_, {Right, Enter});  // "..", SUB, X.TXT
         },
         [&] {
           told = Text(13).find("Cannot read folder") != std::string::npos;
           device_.Queue_Key(Key(' '));
         },
         [&] {
           inside = header_path() + " " + Slot(0) + "|" + Slot(1);
           device_.Queue_Key(c.Back);
         },
         [&] { back = header_path(); }});
    EXPECT_TRUE(told);
    EXPECT_EQ(inside, here + "SUB/*.* ..|");
    EXPECT_EQ(back, here + "*.*");
    EXPECT_EQ(status_, PickCancelled);
    chmod(sub.c_str(), 0755);
    std::filesystem::remove(sub);
  }

  // A folder whose entries cannot be looked at still lists ".." (nothing else to tell).
  if (geteuid() != 0) {
    std::filesystem::create_directory(sub);
    test_support::Make_Sized_File(sub + "/IN.TXT");
    chmod(sub.c_str(), 0444);
    List_Folder(sub);
    Pick("*.*", {}, {[&] { EXPECT_EQ(Slot(0), ".."); }});
    List_Folder(here);
    chmod(sub.c_str(), 0755);
  }
}

TEST_F(FilePickerTest, AltBAtTheRootChangesNothing) {
  List_Folder("/");
  std::vector<platform::TextCell> before;
  Pick("*.*", {}, {[&] { before = Snapshot(); }, [this] { device_.Queue_Key(AltB); },
                   [&] { EXPECT_TRUE(Same_Cells(before, Snapshot())); }});
  EXPECT_EQ(status_, PickCancelled);
}

TEST_F(FilePickerTest, TypedNamesAndMasks) {
  FilePickerOptions.StartLong = false;
  test_support::Make_Sized_File(folder_ / "A.TXT");
  test_support::Make_Sized_File(folder_ / "B.DOC");
  List_Folder(folder_.Path());
  const std::string here = folder_.Path();

  // A printable key opens the prompt with that key, as typed.
  device_.Queue_Key(Key('r'));
  Pick("*.*", {}, {[&] {
         EXPECT_EQ(Text(5, 4, 58).find("  Enter filename (or Esc)  "), 14u);
         EXPECT_EQ(Text(6, 5, 6), "r" + std::string(1, static_cast<char>(250)));
       }});

  struct Case {
    const char* Typed;
    std::string Result;
    std::uint16_t Status;
  };
  const Case cases[] = {
      {"readme\r", here + "readme", PickChosen},
      {"sub/name\r", here + "sub/name", PickChosen},  // a folder part: in the folder listed
      {"r\x1b", "", PickCancelled},            // Esc in the prompt, then Esc in the list
      {"\r", "", PickCancelled},               // nothing typed: nothing happens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    device_.Queue_Text(c.Typed[0] == '\r' ? "x" : "");
    if (c.Typed[0] == '\r') device_.Queue_Key(Key(8));  // Backspace: the prompt left empty
    device_.Queue_Text(c.Typed);
    EXPECT_EQ(Pick("*.*", {}), c.Result);
    EXPECT_EQ(status_, c.Status);
  }

  // A wildcard lists the folder again with it.
  device_.Queue_Text("*.TXT\r");
  Pick("*.*", {}, {[&] {
         EXPECT_EQ(Trimmed(Text(7, 6, 70)), here + "*.TXT");
         EXPECT_EQ(Slot(1), "A.TXT");
         EXPECT_EQ(Slot(2), "");
       }});
}

// What is typed without a leading '/' lies in the folder listed, with "." and ".." resolved,
// so the folder listed and the path chosen are always absolute and Alt-B can climb from them.
TEST_F(FilePickerTest, TypedPathsAreTakenInsideTheFolderListed) {
  FilePickerOptions.StartLong = false;
  std::filesystem::create_directory(folder_ / "SUB");
  test_support::Make_Sized_File(folder_ / "SUB/IN.TXT");
  test_support::Make_Sized_File(folder_ / "A.TXT");
  List_Folder(folder_.Path());
  const std::string here = folder_.Path();
  const std::string above = Parent_Dir(here);
  const BiosKey clear = AltD;  // empties the edited line

  const TypedCase cases[] = {
      {"a name with a folder part", Typed({}, "SUB/../A.TXT\r"), here + "A.TXT", ""},
      {"a name with a dot part", Typed({}, "./SUB/IN.TXT\r"), here + "SUB/IN.TXT", ""},
      {"a mask in a sub-folder", Typed({}, "SUB/*.*\r"), here + "SUB/IN.TXT", here + "SUB/*.*"},
      {"the folder above", Typed({}, "../\r"), "", above + "*.*"},
      {"a bare .. names a folder", Typed({}, "..\r"), "", above + "*.*"},
      {"the directory box", Typed({AltC, clear}, "SUB/*.TXT\r"), here + "SUB/IN.TXT", here + "SUB/*.TXT"},
      {"never above the root", Typed({AltC, clear}, "/../../\r"), "", "/*.*"},
      {"an empty directory box lists its folder", Typed({AltC, clear}, "\r"), here + "A.TXT", here + "*.*"},
  };
  Run_Typed_Cases(cases);

  // Alt-B climbs from a folder reached by a relative path.
  device_.Queue_Text("SUB/\r");
  Pick("*.*", {}, {[this] { device_.Queue_Key(AltB); }, [&] { EXPECT_EQ(Header_Path(), here + "*.*"); }});

  // Dir and the typed text together longer than a path may be: refused, the list stays.
  device_.Queue_Text(std::string(PickerPathMax + 1 - here.size(), 'x') + "\r");
  Pick("*.*", {},
       {[this] {
          EXPECT_NE(Text(13).find("Path too long (max 128 characters)"), std::string::npos);
          device_.Queue_Key(Key(' '));
        },
        [&] { EXPECT_EQ(Header_Path(), here + "*.*"); }});
  EXPECT_EQ(status_, PickCancelled);
}

// Names on disk are UTF-8 bytes here: they are shown in the code page's glyphs, cut names
// carry a mark, the bar's entry is named whole below the list, and whatever is chosen or
// typed comes back as the bytes on disk.
TEST_F(FilePickerTest, Utf8AndLongNamesAreShownInTheCodePageAndChosenByTheirBytes) {
  Manager_Settings();
  FilePickerOptions.TypeName = true;
  const std::string cafe = "caf\xC3\xA9.txt", dossier = "Dossier \xC3\xA9t\xC3\xA9";
  std::filesystem::create_directory(folder_ / dossier);
  test_support::Make_Sized_File(folder_ / (dossier + "/a.txt"));
  test_support::Make_Sized_File(folder_ / cafe, 7);
  test_support::Make_Sized_File(folder_ / "somegame-version1.zip", 1234567);
  test_support::Make_Sized_File(folder_ / "somegame-version2.zip", 89);
  List_Folder(folder_.Path());
  const std::string here = folder_.Path();
  const auto details = [] { return Text(18, 5, 74); };

  std::vector<std::string> seen;
  EXPECT_EQ(Pick("*.*", {Right, Right},
                 {[&] {
                    // By name: "..", the folder, the UTF-8 file, the two long names.
                    seen = {Slot(1), Slot(2), Slot(3), Slot(4)};
                    EXPECT_NE(details().find(" caf\x82.txt  7  "), std::string::npos) << details();
                    device_.Queue_Key(Right);
                  },
                  [&] {
                    EXPECT_NE(details().find(" somegame-version1.zip  1234567  "), std::string::npos) << details();
                    device_.Queue_Key(Right);
                  },
                  [&] {
                    EXPECT_NE(details().find(" somegame-version2.zip  89  "), std::string::npos) << details();
                    test_support::Queue_Keys(device_, {test_support::Left, test_support::Left, Enter});
                  }}),
            here + cafe);
  EXPECT_EQ(seen, (std::vector<std::string>{"Dossier \x82t\x82", "caf\x82.txt", "somegame-ve\xAF", "somegame-ve\xAF"}));

  // Typed in code page 437, found in UTF-8: a name in the folder listed, and a folder.
  device_.Queue_Text("caf\x82.txt\r");
  EXPECT_EQ(Pick("*.*", {}), here + cafe);
  std::string header;
  device_.Queue_Key(AltC);
  device_.Queue_Key(AltD);
  device_.Queue_Text("Dossier \x82t\x82/*.*\r");
  EXPECT_EQ(Pick("*.*", {}, {[&] {
                   header = Trimmed(Text(7, 6, 70));
                   test_support::Queue_Keys(device_, {Right, Enter});
                 }}),
            here + dossier + "/a.txt");
  EXPECT_EQ(header.substr(header.size() - 15), "Dossier \x82t\x82/*.*");
  // The folder's name kept as it was shown keeps its bytes, also one the code page lacks.
  const std::string euro = "\xE2\x82\xAC" "uro";
  std::filesystem::create_directory(folder_ / euro);
  test_support::Make_Sized_File(folder_ / (euro + "/b.txt"));
  List_Folder(folder_ / euro);
  device_.Queue_Text("b.txt\r");
  EXPECT_EQ(Pick("*.*", {}), here + euro + "/b.txt");
}

TEST_F(FilePickerTest, NothingToListAsksForAName) {
  FilePickerOptions.DirNavigation = false;  // no "..": the folder lists nothing
  FilePickerOptions.StartLong = false;
  test_support::Make_Sized_File(folder_ / "readme.txt");
  std::filesystem::create_directory(folder_ / "sub");
  test_support::Make_Sized_File(folder_ / "sub/dsz.com");
  List_Folder(folder_.Path());
  Pick("DSZ.*", {}, {[] {
         EXPECT_EQ(Text(5, 4, 58).find("  No files  - enter filename  "), 13u);
         EXPECT_EQ(Text(10, 6, 18), "No files ... ");
       }});
  EXPECT_EQ(status_, PickNothing);

  struct Case {
    const char* Typed;
    std::string Result;
    std::uint16_t Status;
  };
  const Case cases[] = {
      {"\r", "", PickNothing},
      {"dsz\r", folder_ / "dsz", PickChosen},
      {"x/dsz\r\r", "", PickNothing},   // asked again
      {"*.txt\r\r", folder_ / "readme.txt", PickChosen},
      {"*.zip\r\r", "", PickNothing},   // still nothing: asked again
      {"sub/dsz.*\r\r", folder_ / "sub/dsz.com", PickChosen},  // in the folder listed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Typed);
    device_.Queue_Text(c.Typed);
    EXPECT_EQ(Pick("DSZ.*", {}), c.Result);
    EXPECT_EQ(status_, c.Status);
  }
}

TEST_F(FilePickerTest, DirectoryBoxListsAnotherFolderOrBeepsAndStays) {
  FilePickerOptions.StartLong = false;
  std::filesystem::create_directory(folder_ / "SUB");
  test_support::Make_Sized_File(folder_ / "SUB/IN.TXT");
  List_Folder(folder_.Path());
  const BiosKey clear = AltD;  // empties the edited line

  Pick("*.*", {AltC}, {[&] {
         EXPECT_EQ(Text(5, 4, 58).find("  Directory of Files  "), 17u);
         EXPECT_EQ(Text(6, 5, 5 + folder_.Path().size() + 2), folder_.Path() + "*.*");
       }});

  device_.Queue_Key(AltC);
  device_.Queue_Key(clear);
  device_.Queue_Text(folder_ / "SUB/*.TXT\r");
  EXPECT_EQ(Pick("*.*", {Right, Enter}), folder_ / "SUB/IN.TXT");

  const int beeps = device_.Beeps();
  device_.Queue_Key(AltC);
  device_.Queue_Key(clear);
  device_.Queue_Text(folder_ / "MISSING/*.*\r");
  Pick("*.*", {}, {[&] {
         EXPECT_EQ(device_.Beeps(), beeps + 1);
         EXPECT_EQ(Trimmed(Text(7, 6, 70)), folder_.Path() + "*.*");
         EXPECT_EQ(Slot(1), "SUB");
       }});
}

TEST_F(FilePickerTest, NoMemoryOrNoCurrentFolderDrawsNothing) {
  Paint_Pattern();
  const auto before = Snapshot();
  platform::Set_Free_Memory_For_Test(console::ScreenRows * 160 - 1);
  EXPECT_EQ(Pick("*.*", {}), "");
  EXPECT_EQ(status_, PickNoMemory);
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
  platform::Set_Free_Memory_For_Test(std::nullopt);

  // Room for the screen save, then too little for the first reading's first pass.
  platform::Set_Free_Memory_Sequence_For_Test({std::size_t{console::ScreenRows} * 160, 63});
  EXPECT_EQ(Pick("*.*", {}), "");
  EXPECT_EQ(status_, PickNoMemory);
  EXPECT_TRUE(Same_Cells(before, Snapshot()));

  const std::string gone = folder_ / "GONE";
  std::filesystem::create_directory(gone);
  List_Folder(gone);
  std::filesystem::remove(gone);
  EXPECT_EQ(Pick("*.*", {}), "");
  EXPECT_EQ(status_, PickNoCurrentDir);
  EXPECT_TRUE(Same_Cells(before, Snapshot()));
}

TEST_F(FilePickerTest, PathsLongerThanTheLimitAreRefused) {
  const std::size_t base = folder_.Path().size();
  if (base > 100) GTEST_SKIP() << "the temporary folder's path is too long for this test";
  // A folder whose path with its separator is 120 characters.
  const std::string dir = folder_.Path() + std::string(120 - base - 1, 'd') + "/";
  std::filesystem::create_directory(dir);
  test_support::Make_Sized_File(dir + "a.txt");                       // 125 characters
  std::filesystem::create_directory(dir + "subfolder");  // 130 with its separator
  test_support::Make_Sized_File(dir + "twelve_chars.txt");            // 136
  List_Folder(dir);
  FilePickerOptions.StartLong = false;

  EXPECT_EQ(Pick("*.*", {Right, Enter}), dir + "a.txt");
  for (int rights : {2, 3}) {
    SCOPED_TRACE(rights);
    for (int i = 0; i < rights; ++i) device_.Queue_Key(Right);
    device_.Queue_Key(Enter);
    std::string bar;
    Pick("*.*", {}, {[&] {
           EXPECT_NE(Text(13).find("Path too long (max 128 characters)"), std::string::npos);
           device_.Queue_Key(Key(' '));
         },
         [&] {
           EXPECT_EQ(Bar().second, rights);
           EXPECT_EQ(Trimmed(Text(7, 6, 73)), Path_Line(dir + "*.*", 71, false));
         }});
    EXPECT_EQ(status_, PickCancelled);
  }

  // The directory box shows Dir + Mask whole even past the limit, and refuses it unchanged.
  const std::string mask = "abcdefghij.*";  // 132 characters with the folder
  device_.Queue_Key(AltC);
  device_.Queue_Key(Enter);
  Pick(mask, {}, {[&] {
         EXPECT_NE(Text(13).find("Path too long (max 128 characters)"), std::string::npos);
         device_.Queue_Key(Key(' '));
       },
       [&] { EXPECT_EQ(Trimmed(Text(7, 6, 73)), Path_Line(dir + mask, 71, false)); }});

  // A current folder too long to list is refused the same way.
  List_Folder(dir + "subfolder");
  Paint_Pattern(17);  // 'A' at (4, 5)
  Pick("*.*", {}, {[this] {
         EXPECT_NE(Text(13).find("Path too long (max 128 characters)"), std::string::npos);
         EXPECT_EQ(At(4, 5).Char, 'A');  // nothing of the picker drawn
         device_.Queue_Key(Key(' '));
       }});
  EXPECT_EQ(status_, PickNoCurrentDir);
}

TEST_F(FilePickerTest, ATypedPathLongerThanTheLimitIsTakenWholeAndRefused) {
  FilePickerOptions.StartLong = false;
  test_support::Make_Sized_File(folder_ / "A.TXT");
  List_Folder(folder_.Path());
  const BiosKey clear = AltD;  // empties the edited line
  struct Case {
    const char* What;
    std::vector<BiosKey> Before;
    std::string Typed;
  };
  const Case cases[] = {
      {"the filename box", {}, "/" + std::string(PickerPathMax + 20, 'x')},
      {"the filename box, just past the limit", {}, "/" + std::string(PickerPathMax, 'x')},
      {"the directory box", {AltC, clear}, "/" + std::string(PickerPathMax + 20, 'y') + "/*.*"},
      {"the directory box, past what it holds", {AltC, clear}, "/" + std::string(300, 'z') + "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    test_support::Queue_Keys(device_, std::span(c.Before));
    device_.Queue_Text(c.Typed + "\r");
    bool refused = false;
    EXPECT_EQ(Pick("*.*", {}, {[&] {
                refused = Text(13).find("Path too long (max 128 characters)") != std::string::npos;
                device_.Queue_Key(Key(' '));
              }}),
              "");
    EXPECT_TRUE(refused);
    EXPECT_EQ(status_, PickCancelled);
  }
}

}  // namespace
}  // namespace ui
