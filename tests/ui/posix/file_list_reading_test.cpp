// The picker's reading against the plain way of making it: each pass a search of its own,
// every entry stat'ed by path, the read-only attribute asked of the kernel with faccessat.
// The two must list the same entries with the same attributes, in every sort order, for root
// and for a caller that the mode bits can refuse (owner, group, supplementary group, other).
#include "ui/file_list.h"

#include "platform/dir_search.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace ui {
namespace {

using platform::DirEntry;

// One search of the folder by path, as it was made before a reading served both passes.
std::vector<DirEntry> Plain_Search(const std::string& folder, std::string_view mask, std::uint8_t attr,
                                   bool plainFolders) {
  std::vector<DirEntry> found;
  // A folder that cannot be opened yields an empty list, without even "..", because the return
  // comes before that entry is added.
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return found;
  struct stat self {}, parent {};
  stat(folder.c_str(), &self);
  // At the root "/.." is the root itself, so device and inode agree and no ".." is listed.
  // Elsewhere ".." goes in ahead of the sorted names and skips the plainFolders test. The folder
  // must end in '/', since ".." and the names are simply appended to it.
  if (stat((folder + "..").c_str(), &parent) == 0 && (parent.st_dev != self.st_dev || parent.st_ino != self.st_ino))
    if (platform::Attr_Admits(attr, 0x10) && platform::Mask_Matches(mask, ".."))
      found.push_back(DirEntry{"..", 0x10, platform::Pack_Dos_Time(parent.st_mtime), 0});
  std::vector<DirEntry> names;
  while (const dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + name;
    struct stat st {};
    // stat follows symbolic links, so a link is listed with the kind, size and time of its target,
    // and a link whose target is missing is left out.
    if (stat(path.c_str(), &st) != 0) continue;
    std::uint8_t entryAttr = S_ISDIR(st.st_mode) ? 0x10 : S_ISREG(st.st_mode) ? 0x20 : 0x04;
    // AT_EACCESS asks for the effective user, the one a real open would be judged by. Root is
    // granted writing whatever the mode, so for root a file counts as read-only when none of its
    // three write bits is set: 0444 gives 0x21, 0200 stays 0x20. Folders never get this bit here.
    if (S_ISREG(st.st_mode) &&
        (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 ||
         (geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)))
      entryAttr |= 0x01;
    if (name[0] == '.') entryAttr |= 0x02;
    // The comparison is with the whole byte, so a hidden folder such as ".config" (0x12) is
    // dropped along with the files.
    if (plainFolders && entryAttr != 0x10) continue;
    if (!platform::Mask_Matches(mask, name) || !platform::Attr_Admits(attr, entryAttr)) continue;
    names.push_back(DirEntry{name, entryAttr, platform::Pack_Dos_Time(st.st_mtime),
                             S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size)});
  }
  closedir(dir);
  // readdir promises no order, so the names are sorted by their bytes: capitals come before small
  // letters, and bytes above 7Fh come last.
  std::sort(names.begin(), names.end(), [](const DirEntry& a, const DirEntry& b) { return a.Name < b.Name; });
  found.insert(found.end(), names.begin(), names.end());
  return found;
}

void Plain_Passes(FileList& list, const std::string& folder, std::string_view mask, std::uint8_t searchAttr,
                  bool folders) {
  list.Free_Entries();
  // Bits outside 0x37 are dropped before the passes are chosen, so they cannot affect the test for
  // folders alone below.
  const std::uint8_t attr = searchAttr & 0x37;
  auto take = [&](std::string_view pattern, std::uint8_t passAttr) {
    for (DirEntry& e : Plain_Search(folder, pattern, passAttr, passAttr == 0x10))
      list.Append(FileEntry{std::move(e.Name), 0, static_cast<std::int64_t>(e.Size), e.Time, e.Attr, 0});
  };
  // The folder pass ignores the caller's mask, so folders are listed even when the mask matches
  // none of them. Asking for 0x10 alone ends after this pass.
  if (folders && (attr & 0x10) != 0) {
    take("*.*", 0x10);
    if (attr == 0x10) return;
  }
  // Clearing 0x10 keeps folders out of the second pass, which would otherwise list them twice:
  // 0x31 searches with 0x21.
  take(mask, attr & 0x2F);
}

std::string Dump(const std::vector<DirEntry>& entries) {
  std::ostringstream out;
  // The attribute is a byte-sized integer that a stream would print as a character, hence the
  // int().
  for (const DirEntry& e : entries) out << e.Name << " attr " << int(e.Attr) << " size " << e.Size << " time " << e.Time << '\n';
  return out.str();
}

std::string Dump(const FileList& list) {
  std::ostringstream out;
  // Positions in the list count from 1, so the loop runs up to and including Count().
  for (std::int32_t i = 1; i <= list.Count(); ++i) {
    const FileEntry& e = list.Entry_At(i, true);
    out << e.Seq << ' ' << e.FullName << " attr " << int(e.Attr) << " size " << e.Size << " time " << e.Time << '\n';
  }
  out << "folders " << list.DirCount() << " bytes " << list.TotalBytes() << '\n';
  return out.str();
}

// Empty when every reading below lists the same as the plain way in every order; else the
// first that differs, with both listings.
std::string Compare_Readings(const std::string& folder) {
  // The rows reach the different branches of Plain_Passes: 0x21 with folders lacks the 0x10 bit
  // and makes no folder pass, 0x10 with folders stops after it, and 0x10 without folders searches
  // by the mask with attribute 0.
  const struct {
    const char* mask;
    std::uint8_t attr;
    bool folders;
  } readings[] = {
      {"*.*", 0x31, true}, {"*.*", 0x37, true}, {"*.TXT", 0x21, true}, {"*", 0x27, false},
      {"s*", 0x37, true},  {"*.*", 0x10, true}, {"*.*", 0x10, false},  {".*", 0x23, true},
  };
  for (const auto& r : readings) {
    for (const bool plainFolders : {false, true}) {
      std::vector<DirEntry> ours;
      platform::DirSearch search;
      DirEntry entry;
      const auto keep = plainFolders ? platform::SearchKeep::PlainFolders : platform::SearchKeep::Admitted;
      // A return of 0 means that an entry was delivered; any other value ends the loop. Entries
      // are kept as they arrive, so their order is compared as well.
      for (int rc = platform::Find_First(folder, r.mask, r.attr, search, entry, keep); rc == 0;
           rc = platform::Find_Next(search, entry))
        ours.push_back(entry);
      const std::vector<DirEntry> plain = Plain_Search(folder, r.mask, r.attr, plainFolders);
      if (Dump(ours) != Dump(plain))
        return "search " + std::string(r.mask) + " attr " + std::to_string(r.attr) + " plain folders " +
               std::to_string(plainFolders) + "\nours:\n" + Dump(ours) + "plain:\n" + Dump(plain);
    }
    for (std::uint8_t order = SortDos; order <= SortTime; ++order) {
      FileList ours, plain;
      bool outOfMemory = false;
      Read_Passes(ours, folder, r.mask, r.attr, r.folders, outOfMemory, {});
      Plain_Passes(plain, folder, r.mask, r.attr, r.folders);
      // Both lists go through the same Sort, which leaves the reading as the source of a
      // difference.
      ours.Sort(order);
      plain.Sort(order);
      if (Dump(ours) != Dump(plain)) {
        std::ostringstream why;
        why << "mask " << r.mask << " attr " << int(r.attr) << " folders " << r.folders << " order " << int(order)
            << "\nours:\n" << Dump(ours) << "plain:\n" << Dump(plain);
        return why.str();
      }
    }
  }
  return {};
}

// Identities for the caller the mode bits can refuse: its own user and group, a supplementary
// group, and a stranger owning files.
constexpr uid_t Caller = 64001, Stranger = 64002;
// The ids differ from one another so that a file can match the caller through one chosen class:
// owner, own group, supplementary group or none.
constexpr gid_t CallerGroup = 64011, ExtraGroup = 64012, StrangerGroup = 64013;

class FileListReadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Readable to the caller the test turns into.
    ASSERT_EQ(chmod(parent_.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(folder_.Path().c_str(), 0755), 0);
    for (const char* name : {"sub", "Sub2", ".config", "zeta"}) Make_Dir(name, 0755);
    // A folder without write permission must still be listed as 0x10, because the read-only bit is
    // taken from regular files.
    Make_Dir("locked", 0555);
    const std::time_t day = test_support::Local_Time(1996, 7, 14);
    // Many rows share a size or a time, so sorting by either meets ties. The modes separate root
    // from other callers: "same1.zip" (0664) is writable for root, but read-only for a caller who
    // is neither its owner nor in its group.
    const struct {
      const char* name;
      off_t size;
      std::time_t when;
      mode_t mode;
    } files[] = {
        {"README", 10, day, 0644},          {"readme.txt", 10, day, 0644},     {"UPPER.TXT", 300, day + 60, 0444},
        {"lower.txt", 300, day - 3600, 0600}, {"a.b.c", 0, day, 0200},         {"none", 7, day + 2, 0000},
        {".bashrc", 55, day, 0644},          {".hidden.txt", 55, day, 0444},  {"same1.zip", 1000, day, 0664},
        {"same2.zip", 1000, day, 0646},      {"same3.ZIP", 1000, day, 0466},  {"s.doc", 5, day + 86400 * 400, 0644},
        {"welcome.ans", 2048, test_support::Local_Time(2031, 1, 2), 0640},
        // Long names alike in their first 8 and 16 bytes, and bytes above 7Fh.
        {"download-area-one.zip", 9, day, 0644}, {"download-area-one.ZIP", 9, day, 0644},
        {"download-area-one-b.zip", 9, day, 0644}, {"download-area-two.zip", 9, day, 0644},
        {"download-areas", 9, day, 0644},        {"download", 9, day, 0644},
        {"downloaded.txt", 9, day, 0644},        {"\xC3\xA9t\xC3\xA9.txt", 9, day, 0644},
        {"zz\xFF.txt", 9, day, 0644},
    };
    for (const auto& f : files) {
      test_support::Make_Sized_File(folder_ / f.name, f.size, f.when);
      ASSERT_EQ(chmod((folder_ / f.name).c_str(), f.mode), 0) << f.name;
    }
    // The links cover three outcomes of following: "link.txt" takes the 300 bytes and read-only
    // mode of its target, "dirlink" is listed as a folder, and "broken.txt" is not listed.
    ASSERT_EQ(symlink("UPPER.TXT", (folder_ / "link.txt").c_str()), 0);
    ASSERT_EQ(symlink("sub", (folder_ / "dirlink").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (folder_ / "broken.txt").c_str()), 0);
    ASSERT_EQ(mkfifo((folder_ / "pipe").c_str(), 0644), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = folder_ / "socket";
    // A socket address holds only a short path, so under a long temporary folder the socket is
    // left out; the pipe still supplies an entry of attribute 0x04. The strict comparison leaves
    // room for the closing zero, already there from the zeroed structure.
    if (sock >= 0 && path.size() < sizeof address.sun_path) {
      path.copy(address.sun_path, path.size());
      bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    // Closing the descriptor does not remove the file that bind made, so the entry stays in the
    // folder.
    if (sock >= 0) close(sock);
  }

  void Make_Dir(const std::string& name, mode_t mode) const {
    ASSERT_EQ(mkdir((folder_ / name).c_str(), mode), 0);
    // mkdir's mode is reduced by the umask, for example 0755 to 0700 under 077; chmod sets the
    // exact bits.
    ASSERT_EQ(chmod((folder_ / name).c_str(), mode), 0);
  }

  // Files whose owner and group decide which of the mode's three write bits count.
  void Make_Owned(const std::string& name, uid_t owner, gid_t group, mode_t mode) const {
    test_support::Make_Sized_File(folder_ / name, 1);
    ASSERT_EQ(chown((folder_ / name).c_str(), owner, group), 0) << name;
    ASSERT_EQ(chmod((folder_ / name).c_str(), mode), 0) << name;
  }

  // The listing holds "..": its time must not change with other tests' files in TMPDIR.
  test_support::TempFolder parent_;
  // Must stay declared after parent_, whose path it is built from. Members are destroyed in
  // reverse order, so the inner folder goes first.
  test_support::TempFolder folder_{parent_.Path()};
};

TEST_F(FileListReadingTest, SameListingAsOneSearchPerPass) {
  EXPECT_EQ(Compare_Readings(folder_.Path()), "");

  // The fixture holds every kind of entry the attribute byte tells apart.
  std::vector<int> attrs;
  for (const DirEntry& e : Plain_Search(folder_.Path(), "*", 0x37, false)) attrs.push_back(e.Attr);
  // Examples in the fixture, in this order: "sub", ".config", "README", "UPPER.TXT", ".bashrc",
  // ".hidden.txt" and "pipe".
  for (const int attr : {0x10, 0x12, 0x20, 0x21, 0x22, 0x23, 0x04})
    EXPECT_NE(std::find(attrs.begin(), attrs.end(), attr), attrs.end()) << "no entry of attribute " << attr;
}

TEST_F(FileListReadingTest, SameReadOnlyAttributeForACallerTheModeCanRefuse) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users and to become one";
  // The kernel consults one class alone: owner first, then group, then other. So "own-ro" (0464)
  // is read-only to its owner though its group may write, and "group-ro" (0646) is read-only to a
  // group member though strangers may write.
  const struct {
    const char* name;
    uid_t owner;
    gid_t group;
    mode_t mode;
  } owned[] = {
      {"own-rw", Caller, StrangerGroup, 0644},      {"own-ro", Caller, StrangerGroup, 0464},
      {"own-ro2", Caller, CallerGroup, 0466},       {"group-rw", Stranger, CallerGroup, 0664},
      {"group-ro", Stranger, CallerGroup, 0646},    {"extra-rw", Stranger, ExtraGroup, 0660},
      {"extra-ro", Stranger, ExtraGroup, 0606},     {"other-rw", Stranger, StrangerGroup, 0606},
      {"other-ro", Stranger, StrangerGroup, 0660},  {"nobody-w", Stranger, StrangerGroup, 0444},
  };
  for (const auto& o : owned) Make_Owned(o.name, o.owner, o.group, o.mode);
  // With mode 0640 the caller can write this file as its owner, but could not as a stranger.
  ASSERT_EQ(chown((folder_ / "welcome.ans").c_str(), Caller, CallerGroup), 0);

  int report[2];
  ASSERT_EQ(pipe(report), 0);
  // Giving up root cannot be undone within a process, so a child does it and the parent remains
  // root. The child's findings come back through the pipe, since a failed expectation there would
  // not reach the parent's test result.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    const gid_t groups[] = {ExtraGroup};
    std::string differs = "could not become the caller";
    // The order matters: once setresuid has given up root, the process may no longer set its
    // groups.
    if (setgroups(1, groups) == 0 && setresgid(CallerGroup, CallerGroup, CallerGroup) == 0 &&
        setresuid(Caller, Caller, Caller) == 0)
      differs = Compare_Readings(folder_.Path());
    [[maybe_unused]] const ssize_t ignored = write(report[1], differs.data(), differs.size());
    // _exit ends the child without returning into the test, so the fixture's destructors do not
    // run there on the folders the parent still uses.
    _exit(differs.empty() ? 0 : 1);
  }
  // While the parent holds a write end open, read would never report the end of the data and the
  // loop below would hang.
  close(report[1]);
  std::string differs;
  char buffer[4096];
  // The pipe is emptied before waitpid: a child with more text than the pipe holds would block in
  // write while the parent waited for it to exit.
  for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;) differs.append(buffer, static_cast<std::size_t>(got));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(differs, "");
  // The exit status is needed as well, because a child that crashed before writing would also
  // leave the text empty.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace ui
