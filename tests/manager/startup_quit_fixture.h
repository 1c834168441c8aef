// The Manager's start and quit on the files of the current folder.
#pragma once

#include <filesystem>
#include <string>

#include "platform/file_names.h"
#include "queue/records.h"
#include "tests/manager/manager_fixture.h"

namespace manager_test {

using StartupTest = ManagerTest;
using QuitTest = ManagerTest;

// A valid record with bytes behind both paths, as an older writer may have left them.
inline std::string Sample_Config() {
  queue::ConfigRecord config;
  config.TextColor = {7, 1};
  config.MenuBarColor = {15, 4};
  config.TaggedNameColor = {14, 0};
  config.NormalNameColor = {3, 0};
  config.AnsiPath.Chars.fill(0xA5);
  config.DszPath.Chars.fill(0x3C);
  config.AnsiPath.Assign("/bbs/doors/givro/WELCOME.ANS");
  config.DszPath.Assign("/usr/local/bin/dsz");
  const queue::ConfigBytes bytes = queue::Encode_Config(config);
  return {bytes.begin(), bytes.end()};
}

// No GIVROCFG.<pid>.TMP of any process is left in the folder.
inline bool No_Config_Temp_File(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("GIVROCFG.")) return false;
  return true;
}

// A death test's expected message, written for POSIX: on Windows, GoogleTest's simple
// regular expressions have no brackets, and a path there starts at a drive and uses '\'.
inline std::string Message_Pattern(const std::string& pattern) {
  if (platform::Path_Separator() == '/') return pattern;
  std::string windows;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.compare(i, 5, "[0-9]") == 0) {
      windows += "\\d";
      i += 4;
    } else if (pattern.compare(i, 6, "[a-z_]") == 0) {
      windows += "\\w";
      i += 5;
    } else if (pattern[i] == '/') {
      windows += i > 0 && pattern[i - 1] == ' ' ? ".:\\\\" : "\\\\";
    } else {
      windows += pattern[i];
    }
  }
  return windows;
}

}  // namespace manager_test
