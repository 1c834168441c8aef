// The carrier, time-left and inactivity watch, and the operations that run it: the caller's
// bytes in and out, and waiting.
#include <algorithm>

#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"
#include "platform/cp437.h"

namespace doorkit {
namespace {

// Long waits are cut into slices so that the time and inactivity watch keeps running.
constexpr int SliceMs = 100;

void WatchCarrier() {
  KitState& kit = Kit();
  if (kit.Local) {
    if (HangupSignalled()) End(0);
    return;
  }
  if (HangupSignalled() || kit.Line.CarrierLost()) EndForCarrierLoss();
}

}  // namespace

void EndForCarrierLoss() {
  Log("Carrier lost.");
  End(0);
}

void NoteKeyActivity() { Kit().LastKey = Clock::now(); }

void Watch() {
  KitState& kit = Kit();
  if (!kit.Started || kit.Ending) return;
  if (!kit.Local) kit.Line.TakeIn(0);
  WatchCarrier();

  const Clock::time_point now = Clock::now();
  while (now - kit.MinuteMark >= std::chrono::minutes(1)) {
    kit.MinuteMark += std::chrono::minutes(1);
    if (kit.Caller.MinutesLeft > 0) --kit.Caller.MinutesLeft;
  }
  if (kit.Caller.MinutesLeft == 0) End(0);

  if (kit.IdleSeconds > 0 && now - kit.LastKey >= std::chrono::seconds(kit.IdleSeconds)) {
    Log("Keyboard inactivity timeout. User disconnected.");
    End(0);
  }
}

void SendToCaller(std::string_view bytes) {
  KitState& kit = Kit();
  if (kit.Local || !kit.Line.IsOpen() || kit.Ending) return;
  if (kit.Charset == CallerCharset::Utf8) {
    // Bytes below 128 are the line's own (text, CR, LF, escape sequences) and pass as
    // they are; the rest become their code page 437 glyph.
    kit.Line.Write(platform::Cp437_Text_To_Utf8(bytes));
  } else {
    kit.Line.Write(bytes);
  }
  if (kit.Started) WatchCarrier();
}

int ReadCallerByte(int timeoutMs) {
  KitState& kit = Kit();
  if (!kit.Started) return -1;
  if (kit.Local) {
    if (kit.Device != nullptr && timeoutMs != 0) kit.Device->Poll_Input(timeoutMs < 0 ? SliceMs : timeoutMs);
    Watch();
    return -1;
  }
  for (;;) {
    WatchCarrier();
    const int slice = timeoutMs < 0 ? 1000 : std::min(timeoutMs, 1000);
    int byte = kit.Line.ReadByte(slice);
    WatchCarrier();
    // A byte that only begins a UTF-8 character takes no time off the wait.
    const bool arrived = byte >= 0;
    if (arrived && kit.Charset == CallerCharset::Utf8) byte = kit.CallerKeys.Feed(static_cast<std::uint8_t>(byte));
    if (byte >= 0) {
      NoteKeyActivity();
      return byte;
    }
    Watch();
    if (timeoutMs >= 0 && !arrived) {
      timeoutMs -= slice;
      if (timeoutMs <= 0) return -1;
    }
  }
}

void Wait(int milliseconds) {
  KitState& kit = Kit();
  if (kit.Local && kit.Device != nullptr) {
    kit.Device->Show(kit.Screen);
    for (int left = milliseconds; left > 0; left -= SliceMs) {
      kit.Device->Delay(std::min(left, SliceMs));
      Watch();
    }
    return;
  }
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
  for (;;) {
    Watch();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    if (left <= 0) return;
    if (kit.Line.IsOpen()) {
      kit.Line.TakeIn(static_cast<int>(std::min<long long>(left, SliceMs)));
    } else {
      kit.Line.TakeIn(0);
      kit.Line.Pause(static_cast<int>(std::min<long long>(left, SliceMs)));
    }
  }
}

}  // namespace doorkit
