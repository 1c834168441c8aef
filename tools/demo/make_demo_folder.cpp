// Makes a ready door folder for trying the Manager and the door at this terminal:
//   givro_demo FOLDER GIVRO DSZ GIVROMGR
// or, with --sample, the sample door folder that is installed:
//   givro_demo --sample FOLDER DSZ
// (GIVRO.CFG naming DSZ as the protocol driver, an empty GIVRO.DAT, WELCOME.ANS and the
// DOOR32.SYS of a local call for testing the door by hand).
// links givro, dsz and givromgr into FOLDER, writes sample files to queue under
// FOLDER/files, a queue holding one entry for another caller, GIVRO.CFG, a welcome screen,
// a drop file for a local call by the demo user and demo-dsz, which stands in for the
// transfer by copying the files into FOLDER/received. An existing FOLDER is filled again
// from scratch, so every run starts from the same place.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/record_file.h"
#include "queue/queue_rewrite.h"
#include "queue/records.h"

namespace {

namespace fs = std::filesystem;

struct SampleFile {
  const char* Name;
  std::size_t Size;
};

// Named for the choices a sysop makes when queueing them: RULES.TXT for a file the caller
// may not untag, ONCEONLY.ZIP for one deleted once it was sent. No name is longer than
// twelve characters, so each shows whole in the picker's columns.
constexpr SampleFile Samples[] = {
    {"README.TXT", 2'400},
    {"NEWS2026.TXT", 14'000},
    {"RULES.TXT", 3'100},
    {"ONCEONLY.ZIP", 180'000},
    {"BIGFILE.ZIP", 1'500'000},
};

// The demo's transfer program. A call at this terminal has no caller on the far side to
// receive ZMODEM, so the demo hands the files over by copying them into received/; the
// same command line and file list reach it as reach dsz.
constexpr std::string_view LocalReceiver = R"(#!/bin/sh
here=$(dirname "$0")
list=
for word in "$@"; do
  case $word in @*) list=${word#@} ;; esac
done
[ -n "$list" ] || exit 2
mkdir -p "$here/received" || exit 1
tr -d '\r' < "$list" | while IFS= read -r file; do
  [ -n "$file" ] && cp -- "$file" "$here/received/"
done
)";

bool WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out.flush());
}

std::string SampleText(const SampleFile& sample) {
  std::string line = std::string("This is ") + sample.Name + ", a sample file of the GIVRO demo.\r\n";
  std::string text;
  while (text.size() + line.size() <= sample.Size) text += line;
  text.append(sample.Size - text.size(), '.');
  return text;
}

// An ANSI screen for rows 1 to 10; the door draws the grid below it and the menu on row 23.
std::string WelcomeScreen(const std::string& title) {
  const std::string esc = "\x1b[";
  auto at = [&](int row, int column) { return esc + std::to_string(row) + ";" + std::to_string(column) + "H"; };
  constexpr int Left = 11, Width = 60;
  std::string s = esc + "0m" + esc + "2J";
  s += at(2, Left) + esc + "1;36;44m" + "\xC9" + std::string(Width - 2, '\xCD') + "\xBB";
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"1;33", title},
      {"0;37", ""},
      {"0;37", "The sysop queued these files for you. In Tag/Untag"},
      {"0;37", "the arrows and SPACE pick the ones you want."},
      {"0;37", "Files Info tells their size; Download sends them."},
  };
  int row = 3;
  for (const auto& [colour, text] : lines) {
    const std::size_t inner = Width - 2;
    if (text.size() > inner) continue;
    const std::size_t pad = (inner - text.size()) / 2;
    s += at(row++, Left) + esc + "1;36;44m" + "\xBA" + esc + colour + ";44m" + std::string(pad, ' ') + text +
         std::string(inner - pad - text.size(), ' ') + esc + "1;36;44m" + "\xBA";
  }
  s += at(row, Left) + esc + "1;36;44m" + "\xC8" + std::string(Width - 2, '\xCD') + "\xBC";
  s += at(10, 19) + esc + "0;1;32m" + "\xFE" + esc + "0;37m" + " Your files " + esc + "1;30m" +
       std::string(45, '\xC4');
  s += esc + "0m\r\n";
  return s;
}

std::string Door32Drop(const char* bbs, const char* name, const char* handle) {
  // Comm type 0 and speed 0: the caller is the sysop at this terminal, ANSI, node 1.
  const char* lines[] = {"0", "0", "0", bbs, "1", name, handle, "100", "60", "1", "1"};
  std::string text;
  for (const char* line : lines) text += std::string(line) + "\r\n";
  return text;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "givro_demo: %s\n", what.c_str());
  return 1;
}

// The welcome screen's path is the sysop's to set once the folder is in place: the door
// takes it as it stands in GIVRO.CFG.
int MakeSample(const fs::path& folder, const std::string& dsz) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) return Fail("cannot create " + folder.string() + ": " + error.message());
  queue::ConfigRecord config = queue::Readable_Colors();
  config.DszPath.Assign(dsz);
  platform::RecordFile configFile(queue::ConfigRecord::Bytes);
  if (configFile.Create((folder / queue::ConfigFileName).string()) != 0 || queue::Write_Config(configFile, config) != 0 ||
      configFile.Close() != 0)
    return Fail("cannot write GIVRO.CFG");
  if (!WriteBytes(folder / queue::QueueFileName, "")) return Fail("cannot write GIVRO.DAT");
  if (!WriteBytes(folder / "WELCOME.ANS", WelcomeScreen("Welcome to the GIVRO door")))
    return Fail("cannot write WELCOME.ANS");
  if (!WriteBytes(folder / "DOOR32.SYS", Door32Drop("GIVRO TEST", "Test Caller", "Tester")))
    return Fail("cannot write DOOR32.SYS");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string_view(argv[1]) == "--sample") return MakeSample(fs::absolute(argv[2]), argv[3]);
  if (argc != 5) {
    std::fprintf(stderr, "usage: givro_demo FOLDER GIVRO DSZ GIVROMGR\n       givro_demo --sample FOLDER DSZ\n");
    return 2;
  }
  const fs::path folder = fs::absolute(argv[1]);
  const fs::path givro = fs::absolute(argv[2]);
  const fs::path dsz = fs::absolute(argv[3]);
  const fs::path givromgr = fs::absolute(argv[4]);
  std::error_code error;

  fs::remove_all(folder, error);
  fs::create_directories(folder / "files", error);
  if (error) return Fail("cannot create " + folder.string() + ": " + error.message());
  // Linked, not copied: the link's folder is the door directory, and a rebuild shows at once.
  fs::create_symlink(givro, folder / "givro", error);
  if (error) return Fail("cannot link givro: " + error.message());
  fs::create_symlink(dsz, folder / "dsz", error);
  if (error) return Fail("cannot link dsz: " + error.message());
  // Started through this link, the Manager keeps its saved screens in the demo folder too.
  fs::create_symlink(givromgr, folder / "givromgr", error);
  if (error) return Fail("cannot link givromgr: " + error.message());

  // The queue and the configuration hold paths of at most 128 characters.
  for (const SampleFile& sample : Samples)
    if ((folder / "files" / sample.Name).string().size() > queue::PathString::Max)
      return Fail("the folder path is too long for a queued path (128 characters at most): " + folder.string());

  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  if (queueFile.Create((folder / queue::QueueFileName).string()) != 0) return Fail("cannot create GIVRO.DAT");
  for (const SampleFile& sample : Samples) {
    const fs::path path = folder / "files" / sample.Name;
    if (!WriteBytes(path, SampleText(sample))) return Fail("cannot write " + path.string());
  }
  // The demo user's files are the sysop's to queue. Someone else's entry shows in Remove
  // Files beside them; the demo caller never sees it, and it outlives the download.
  queue::QueueEntry other;
  other.FileName.Assign((folder / "files" / "README.TXT").string());
  other.UserName.Assign("ANOTHER CALLER");
  if (queue::Write_Entry(queueFile, other) != 0 || queueFile.Close() != 0) return Fail("cannot write GIVRO.DAT");

  queue::ConfigRecord config = queue::Readable_Colors();
  config.AnsiPath.Assign((folder / "WELCOME.ANS").string());
  config.DszPath.Assign((folder / "demo-dsz").string());
  platform::RecordFile configFile(queue::ConfigRecord::Bytes);
  if (configFile.Create((folder / queue::ConfigFileName).string()) != 0 || queue::Write_Config(configFile, config) != 0 ||
      configFile.Close() != 0)
    return Fail("cannot write GIVRO.CFG");

  if (!WriteBytes(folder / "WELCOME.ANS", WelcomeScreen("Welcome to the GIVRO demo")))
    return Fail("cannot write WELCOME.ANS");
  if (!WriteBytes(folder / "DOOR32.SYS", Door32Drop("GIVRO DEMO", "Demo User", "Demo")))
    return Fail("cannot write DOOR32.SYS");
  if (!WriteBytes(folder / "demo-dsz", LocalReceiver)) return Fail("cannot write demo-dsz");
  fs::permissions(folder / "demo-dsz", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                  error);
  if (error) return Fail("cannot make demo-dsz runnable: " + error.message());
  std::printf("%s\n", folder.c_str());
  return 0;
}
