// Listing a temporary folder with the directory search, for the tests of both systems.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dir_search.h"
#include "platform/dos_error.h"
#include "tests/support/temp_folder.h"

namespace platform {

inline std::vector<DirEntry> List(const std::string& folder, std::string_view mask, std::uint8_t attr,
                                  SearchKeep keep = SearchKeep::Admitted) {
  std::vector<DirEntry> all;
  DirSearch search;
  DirEntry entry;
  // Any result other than DosOk ends the loop, so a missing folder gives the same empty list as a
  // mask without a match.
  for (int rc = Find_First(folder, mask, attr, search, entry, keep); rc == DosOk;
       rc = Find_Next(search, entry))
    all.push_back(entry);
  return all;
}

inline std::vector<std::string> Names(const std::vector<DirEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.Name);
  return names;
}

// The pointer leads into the caller's vector, so a list passed as a temporary leaves it dangling
// once the full expression ends.
inline const DirEntry* Find(const std::vector<DirEntry>& entries, std::string_view name) {
  for (const auto& e : entries)
    if (e.Name == name) return &e;
  return nullptr;
}

class DirSearchTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void Make_File(const std::string& name, const std::string& text = "x") const {
    std::ofstream(Path(name)) << text;
  }
  // ASSERT_TRUE returns from this method only; the test goes on after a failure.
  void Make_Dir(const std::string& name) const { ASSERT_TRUE(std::filesystem::create_directory(Path(name))); }

  test_support::TempFolder folder_;
  // Cuts off the separator at the end of the folder's path; folder_ must be declared first, as
  // members are initialised in that order.
  std::string dir_ = folder_.Path().substr(0, folder_.Path().size() - 1);
};

}  // namespace platform
