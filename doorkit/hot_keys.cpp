// The sysop's keys on the local keyboard and the status rows they would redraw. The rows
// are never drawn here: the door turns them off at once and owns all 25 rows.
#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"

namespace doorkit {
namespace {

constexpr std::uint8_t ScanF1 = 59, ScanF10 = 68;

}  // namespace

HotKeyHandler HotKey(std::uint8_t scan) { return Kit().HotKeys[scan]; }

void SetHotKey(std::uint8_t scan, HotKeyHandler handler) { Kit().HotKeys[scan] = handler; }

void SetStatusBarFrozen(bool frozen) { Kit().StatusBarFrozen = frozen; }

void StatusBarPage(int page) { Kit().StatusBarPage = page; }

void AddMinute() {
  CallerInfo& caller = Kit().Caller;
  if (caller.MinutesLeft >= 0) ++caller.MinutesLeft;
}

void TakeMinute() {
  CallerInfo& caller = Kit().Caller;
  if (caller.MinutesLeft > 0) --caller.MinutesLeft;
}

bool ReadLocalKey(platform::BiosKey& key) {
  KitState& kit = Kit();
  if (!kit.Local || kit.Device == nullptr) return false;
  kit.Device->Show(kit.Screen);
  while (kit.Device->Poll_Input(0)) {
    const platform::BiosKey next = kit.Device->Take_Key();
    NoteKeyActivity();
    if (next.Char == 0) {
      // The function keys are the sysop's; none of them is offered to the door.
      if (next.Scan >= ScanF1 && next.Scan <= ScanF10) continue;
      if (HotKeyHandler handler = kit.HotKeys[next.Scan]) {
        handler();
        continue;
      }
    }
    key = next;
    return true;
  }
  return false;
}

}  // namespace doorkit
