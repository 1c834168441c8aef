#include "door/logon_notice.h"

#include <chrono>
#include <string_view>

#include "door/door_main.h"
#include "door/terminal/markup_driver.h"
#include "doorkit/doorkit.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/record_file.h"
#include "platform/standard_output.h"
#include "platform/text_page.h"
#include "queue/caller_match.h"
#include "queue/queue_lock.h"
#include "queue/records.h"

namespace door {
namespace {

constexpr std::uint8_t LightGreyOnBlack = 0x07;

// Problems are the sysop's: logged, with the file and the reason when there is one, and on
// standard error unless that is the caller's line; never shown to the caller, and the logon
// goes on.
[[noreturn]] void EndQuietly(std::string_view logged, const std::string& why = {}) {
  doorkit::Log(logged);
  if (!why.empty()) {
    doorkit::Log("GV: " + why);
    doorkit::TellSysop("givro: " + why);
  }
  doorkit::End(0);
}

}  // namespace

std::string NoticeText(unsigned long long waiting) {
  return "You have " + std::to_string(waiting) + " file(s) waiting for you.";
}

void RunLogonNotice(int argc, char** argv) {
  doorkit::Startup(argc, argv, {.ClearScreen = false, .LocalTerminal = false});
  const std::string& folder = doorkit::DoorDirectory();
  queue::ConfigRecord config;
  std::string why;
  if (!ReadConfig(folder, config, why)) EndQuietly("GV: Couldn't read config file!", why);
  platform::RecordFile queueFile(queue::QueueEntry::Bytes);
  platform::Clear_File_Failure();
  if (queueFile.Open_For_Reading(platform::Existing_Name(folder, queue::QueueFileName)) != 0)
    EndQuietly("GV: Couldn't open data file!", platform::Describe_Last_File_Failure());

  std::uint64_t waiting = 0;
  {
    using namespace std::chrono_literals;
    queue::QueueLock lock;
    // As the door reads it: a lock file that cannot be had at all does not stop the count.
    if (lock.Acquire(folder, queue::LockKind::Shared, queue::Lock_Wait(10s)) == queue::LockOutcome::Busy)
      EndQuietly("GV: Data file in use, gave up waiting");
    const doorkit::CallerInfo& caller = doorkit::Caller();
    if (queue::Count_Waiting(queueFile, caller.Name, caller.Handle, waiting) != 0)
      EndQuietly("GV: Error reading data file");
  }
  if (waiting == 0) doorkit::End(0);

  platform::TextPage page(25);
  MarkupDriver driver(page, doorkit::Caller().Terminal, [](std::string_view bytes) {
    if (doorkit::IsLocalCall()) {
      // In a local call the sysop's terminal is standard output: a screen of its own for
      // one line would be gone again as soon as the notice ends.
      platform::Write_Standard_Output(bytes);
    } else {
      doorkit::SendToCaller(bytes);
    }
  });
  // The host's logon screens may have left any colour: the line's own is set whole, and
  // what the host writes next starts from light grey on black.
  driver.ForgetCallerAttribute();
  driver.SetAttribute(static_cast<std::uint8_t>((config.TextColor.Bg & 7) << 4 | (config.TextColor.Fg & 15)));
  driver.WriteLine(NoticeText(waiting));
  driver.ForgetCallerAttribute();
  driver.SetAttribute(LightGreyOnBlack);
  doorkit::End(0);
}

}  // namespace door
