// The Manager's start and quit on the files of the current folder.
#pragma once

#include <filesystem>
#include <string>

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

}  // namespace manager_test
