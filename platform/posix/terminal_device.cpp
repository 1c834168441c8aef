/*
 * Drives a full-screen terminal over one open descriptor, drawing pages and turning the bytes that
 * come in into keys and mouse input. Open loads the terminfo description, enters raw mode and
 * records its screen changes with their undos in terminal_restore, which Close plays back. Show
 * and Take_In begin with pending signals; a resize found there reads the size again and redraws
 * the last page. While the window is too small, Draw stays inside Wait_For_Size. A vanished
 * terminal sets Lost_, which stops reading and sending and reaches the program through
 * Handle_Signals as a hangup.
 */
#include "platform/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/pc_colors.h"
#include "platform/terminal_info.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_restore.h"
#include "platform/terminal_writer.h"

namespace platform {
namespace {

// Mouse reporting: press and release (1000), every motion (1003), in SGR form (1006).
constexpr std::string_view MouseOn = "\x1b[?1000h\x1b[?1003h\x1b[?1006h";
constexpr std::string_view MouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1000l";
// A resize that brought no signal (a lost SIGWINCH) is still noticed this often.
constexpr int SizeCheckMs = 500;

// The terminal on /dev/tty (or the one Options.Path names), driven by its terminfo
// description.
class TtyDevice final : public TerminalDevice {
  // Handle_Signals passes SIGHUP to Terminate for a lost terminal, so both names must stand for
  // the same number.
  static_assert(HangupSignal == SIGHUP);

 public:
  TtyDevice(int fd, const TerminalOptions& options, TerminalStrings strings);
  ~TtyDevice() override;

  void Close() override;
  void Show(const TextPage& page) override;
  bool Poll_Input(int timeoutMs) override;
  bool Has_Colors() const override { return Writer_.Has_Colors(); }
  void Beep() override;
  void Delay(int milliseconds) override;
  bool Mouse_Reset() override;

 private:
  // Open is a member of the base class, yet it finishes the device by filling private fields after
  // construction.
  friend std::unique_ptr<TerminalDevice> TerminalDevice::Open(const TerminalOptions&, std::string&);

  void Show_Too_Small_Note();
  void Read_Size();
  void Draw();
  void Wait_For_Size();
  // Takes in input for up to timeoutMs; with untilInput it returns once some came in.
  void Take_In(int timeoutMs, bool untilInput);
  bool Read_Available();
  void Handle_Signals();
  void Send(const std::string& bytes);
  void Lost();

  // Negative once closed, which makes a second Close, such as the destructor's, do nothing.
  int Fd_;
  TerminalWriter Writer_;
  TerminalKeyDecoder Decoder_;
  // Keeps Wait_For_Size from sending the note again at every wake; Read_Size clears it, since a
  // new size needs the note drawn anew.
  bool MessageShown_ = false;
  bool MouseCapable_ = false;
  bool MouseOn_ = false;
  bool Lost_ = false;
  std::string Bell_;
};

// Only one device can be open, because the current terminfo description and the state in
// terminal_restore belong to the whole process.
TtyDevice* OpenDevice = nullptr;

// Uses the steady clock, so setting the system time cannot stretch or cut a wait.
long Now_Ms() {
  using namespace std::chrono;
  return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Needs a description loaded by terminal_info::Load; a capability the terminal lacks is stored as
// an empty string.
TerminalStrings Read_Strings() {
  namespace ti = terminal_info;
  TerminalStrings s;
  std::string cup = ti::String("cup");
  // The string is captured by value because the function outlives this call.
  s.MoveTo = [cup](int row, int column) { return ti::Expand(cup, row, column); };
  s.Reset = ti::String("sgr0");
  s.Bold = ti::String("bold");
  s.Blink = ti::String("blink");
  s.Reverse = ti::String("rev");
  s.Underline = ti::String("smul");
  std::string setaf = ti::String("setaf");
  std::string setab = ti::String("setab");
  int colors = ti::Number("colors");
  // With fewer than 8 colours, or with either string missing, the colour tables stay as
  // constructed.
  if (colors >= 8 && !setaf.empty() && !setab.empty()) {
    s.SixteenColors = colors >= 16;
    for (int pc = 0; pc < 16; ++pc) {
      // The low three bits pick the hue and bit 3 the bright half: pc 12 uses AnsiColor[4], plus 8
      // on a 16-colour terminal, while with 8 colours it comes out the same as pc 4.
      int color = AnsiColor[pc & 7] + (s.SixteenColors && (pc & 8) ? 8 : 0);
      s.Foreground[pc] = ti::Expand(setaf, color);
    }
    for (int pc = 0; pc < 8; ++pc) s.Background[pc] = ti::Expand(setab, AnsiColor[pc]);
  }
  s.HideCursor = ti::String("civis");
  s.ShowCursor = ti::String("cnorm");
  // The cursor-style extension where the terminal has it (2 a steady block, 0 the user's
  // own cursor; its Se string forces a block on xterm); otherwise the "very visible"
  // cursor, which is a block on the Linux console.
  std::string style = ti::String("Ss");
  s.BlockCursor = style.empty() ? ti::String("cvvis") : ti::Expand(style, 2);
  s.NormalCursor = style.empty() ? s.ShowCursor : ti::Expand(style, 0);
  // With "am" and no "xenl" the cursor wraps as soon as the last column is written, so filling the
  // bottom right cell would scroll the page.
  s.AvoidLastCell = ti::Flag("am") && !ti::Flag("xenl");
  return s;
}

// Terminfo lists these keys as sent in keypad mode, which Open turns on with "smkx".
void Add_Terminfo_Keys(TerminalKeyDecoder& decoder) {
  using T = TerminalKey;
  static constexpr std::pair<const char*, T> Names[] = {
      {"kcuu1", T::Up}, {"kcud1", T::Down}, {"kcub1", T::Left}, {"kcuf1", T::Right},
      {"khome", T::Home}, {"kend", T::End}, {"kpp", T::PgUp}, {"knp", T::PgDn},
      {"kich1", T::Ins}, {"kdch1", T::Del}, {"kcbt", T::ShiftTab},
      {"kf1", T::F1}, {"kf2", T::F2}, {"kf3", T::F3}, {"kf4", T::F4}, {"kf5", T::F5},
      {"kf6", T::F6}, {"kf7", T::F7}, {"kf8", T::F8}, {"kf9", T::F9}, {"kf10", T::F10},
      {"kf11", T::F11}, {"kf12", T::F12},
  };
  for (const auto& [name, key] : Names) decoder.Add_Sequence(terminal_info::String(name), key);
}

}  // namespace

// Returns null with error filled in on failure, after releasing what was acquired so far; each
// later step therefore has more to undo.
std::unique_ptr<TerminalDevice> TerminalDevice::Open(const TerminalOptions& options, std::string& error) {
  if (OpenDevice != nullptr) {
    error = "The terminal is already in use by this program.";
    return nullptr;
  }
  // O_NOCTTY keeps this terminal from becoming the controlling one, and O_CLOEXEC keeps the
  // descriptor out of programs started from here.
  int fd = open(options.Path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || !isatty(fd)) {
    error = "There is no terminal to show the screen on (" + options.Path + ": " +
            std::strerror(fd < 0 ? errno : ENOTTY) + "); start the program from a terminal.";
    if (fd >= 0) close(fd);
    return nullptr;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error = "TERM is not set; set it to your terminal's type, for example xterm-256color.";
    close(fd);
    return nullptr;
  }
  if (!terminal_info::Load(type, fd, error)) {
    close(fd);
    return nullptr;
  }
  if (terminal_info::String("cup").empty()) {
    error = std::string("The terminal type \"") + type +
            "\" cannot place the cursor; use a full-screen terminal such as xterm-256color.";
    terminal_info::Unload();
    close(fd);
    return nullptr;
  }

  std::unique_ptr<TtyDevice> device(new TtyDevice(fd, options, Read_Strings()));
  // Begin saves the current modes before Enter_Raw_Mode changes them, so Restore has the user's
  // own to go back to.
  if (!terminal_restore::Begin(fd, error) || !terminal_restore::Enter_Raw_Mode(error)) {
    error = "The terminal could not be set up: " + error + ".";
    terminal_restore::Restore();
    terminal_info::Unload();
    close(fd);
    // The descriptor is already closed; without this the device's destructor would run Close on it
    // a second time.
    device->Fd_ = -1;
    return nullptr;
  }
  OpenDevice = device.get();
  // Installed ahead of the screen changes below, so a crash during them goes through Restore.
  terminal_restore::Install_Signals();

  namespace ti = terminal_info;
  std::string reset = ti::String("sgr0");
  std::string enter = ti::String("smcup");
  std::string clear = ti::String("clear");
  // The alternate screen is entered first and so left last, after the later undos have been sent.
  if (!enter.empty()) {
    terminal_restore::Change(enter, ti::String("rmcup"));
  } else {
    // Without an alternate screen the page is wiped when the program leaves.
    terminal_restore::Change("", reset + clear);
  }
  terminal_restore::Change(ti::String("smkx"), ti::String("rmkx"));
  // xterm sends Alt-letters as accented characters unless told to prefix them with ESC
  // (its private mode 1036); the user's own setting is saved first and put back after.
  if (std::string_view(type).starts_with("xterm")) terminal_restore::Change("\x1b[?1036s\x1b[?1036h", "\x1b[?1036r");
  // Last on the list, so first undone: plain text and the normal cursor.
  terminal_restore::Change("", reset + ti::String("cnorm") + ti::Expand(ti::String("Ss"), 0));

  device->Bell_ = ti::String("bel");
  if (device->Bell_.empty()) device->Bell_ = "\a";
  // A description with a mouse key string is taken as the sign that the terminal can report the
  // mouse.
  device->MouseCapable_ = !ti::String("kmous").empty();
  Add_Terminfo_Keys(device->Decoder_);
  device->Read_Size();
  return device;
}

TtyDevice::TtyDevice(int fd, const TerminalOptions& options, TerminalStrings strings)
    : TerminalDevice(options), Fd_(fd), Writer_(std::move(strings)) {}

TtyDevice::~TtyDevice() { Close(); }

// The terminal is put back while its descriptor is still open, and the handlers go only
// afterwards, so no signal finds a changed terminal with nothing to restore it.
void TtyDevice::Close() {
  if (Fd_ < 0) return;
  terminal_restore::Restore();
  terminal_restore::Uninstall_Signals();
  terminal_info::Unload();
  close(Fd_);
  Fd_ = -1;
  if (OpenDevice == this) OpenDevice = nullptr;
}

// Takes the size from the kernel, or from terminfo when the call fails or reports zero, then
// places the last page anew for it.
void TtyDevice::Read_Size() {
  winsize size{};
  if (ioctl(Fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    Columns_ = size.ws_col;
    Rows_ = size.ws_row;
  } else {
    // A number missing from the description comes back as -1 and is raised to 1, so the size is
    // never zero or negative.
    Columns_ = std::max(terminal_info::Number("cols"), 1);
    Rows_ = std::max(terminal_info::Number("lines"), 1);
  }
  Writer_.Set_Size(Columns_, Rows_);
  Writer_.Set_Placement(Place_Page(Last_.Rows(), Options_.SpareRow, Options_.Centred, Columns_, Rows_));
  MessageShown_ = false;
}

void TtyDevice::Show_Too_Small_Note() {
  if (MessageShown_) return;
  std::string out;
  Writer_.Draw_Message(Too_Small_Note(), out);
  Send(out);
  MessageShown_ = true;
}

void TtyDevice::Send(const std::string& bytes) {
  std::size_t done = 0;
  while (!Lost_ && done < bytes.size()) {
    ssize_t written = write(Fd_, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Lost();
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

// The terminal went away (its window closed): nothing more is sent or read, and the
// program is told as by a hangup, once.
void TtyDevice::Lost() { Lost_ = true; }

// The page is stored before signals are handled, so a resize found there already draws the new
// one.
void TtyDevice::Show(const TextPage& page) {
  if (Fd_ < 0) return;
  Last_ = page;
  HavePage_ = true;
  Handle_Signals();
  Draw();
}

// May block: with too small a window it returns only once the window has grown or the terminal is
// closed or lost.
void TtyDevice::Draw() {
  if (!Large_Enough()) {
    Show_Too_Small_Note();
    Wait_For_Size();
    if (!Large_Enough()) return;
  }
  // A resize can arrive before the first Show, when there is nothing to draw yet.
  if (!HavePage_) return;
  std::string out;
  Writer_.Draw_Page(Last_, out);
  Send(out);
}

// Keys typed while the page cannot be seen are not acted on, but for Ctrl-C and Esc: they
// end the program as SIGINT does, so a sysop who cannot make the window larger can leave.
void TtyDevice::Wait_For_Size() {
  while (Fd_ >= 0 && !Lost_ && !Large_Enough()) {
    pollfd fds[2] = {{Fd_, POLLIN, 0}, {terminal_restore::Wake_Fd(), POLLIN, 0}};
    // When a signal interrupts poll, revents keep their initial zeros and the pass goes on as
    // after a timeout.
    poll(fds, fds[1].fd >= 0 ? 2 : 1, SizeCheckMs);
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) Lost();
    if (Read_Available()) {
      if (Take_Leave_Keys()) Terminate(SIGINT);
    }
    // The flag is cleared first because Handle_Signals would otherwise answer a resize by calling
    // Draw, which would enter this loop again. The size is compared directly below instead.
    terminal_restore::Take_Resized();
    Handle_Signals();
    int columns = Columns_, rows = Rows_;
    winsize size{};
    if (ioctl(Fd_, TIOCGWINSZ, &size) == 0 && (size.ws_col != columns || size.ws_row != rows)) Read_Size();
    if (!Large_Enough()) Show_Too_Small_Note();
  }
}

void TtyDevice::Handle_Signals() {
  int signal = terminal_restore::Take_Signal();
  // A real signal goes first; the loss is told on a later call, as long as HangupTold_ is still
  // false.
  if (signal == 0 && Lost_ && !HangupTold_) signal = SIGHUP;
  if (signal != 0) Terminate(signal);
  if (terminal_restore::Take_Resized() && Fd_ >= 0) {
    Read_Size();
    Draw();
  }
}

// Takes what has already arrived without waiting. The result is true only when the decoder gave
// complete input, so the first bytes of an unfinished key sequence do not count.
bool TtyDevice::Read_Available() {
  bool any = false;
  char buffer[512];
  while (Fd_ >= 0 && !Lost_) {
    pollfd fd{Fd_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) break;
    if (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      Lost();
      break;
    }
    ssize_t count = read(Fd_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero bytes after poll reported something to read means end of file, which is treated like a
    // failed read: the terminal is gone.
    if (count <= 0) {
      Lost();
      break;
    }
    for (const auto& input : Decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)), Now_Ms())) {
      Apply(input, Writer_.Placement());
      any = true;
    }
  }
  // Bytes held back for the rest of a sequence are now due; an empty Feed with the current time
  // lets the decoder hand them out.
  if (Decoder_.Ms_Until_Timeout(Now_Ms()) == 0) {
    for (const auto& input : Decoder_.Feed({}, Now_Ms())) {
      Apply(input, Writer_.Placement());
      any = true;
    }
  }
  return any;
}

void TtyDevice::Take_In(int timeoutMs, bool untilInput) {
  // Fixed once, so passes that wake early do not lengthen the whole wait.
  long deadline = Now_Ms() + std::max(timeoutMs, 0);
  for (;;) {
    Handle_Signals();
    if (Fd_ < 0) return;
    bool any = Read_Available();
    // Keys left from an earlier Delay also end the wait at once. A lost terminal ends it too,
    // whereas Delay still waits its full time.
    if (untilInput && (any || !Keys_.empty() || Lost_)) return;
    long now = Now_Ms();
    int wait = timeoutMs < 0 ? -1 : static_cast<int>(std::max(deadline - now, 0L));
    // A timeout of 0 thus makes one pass over signals and input without sleeping.
    if (wait == 0) return;
    int held = Decoder_.Ms_Until_Timeout(now);
    // Wakes in time for held bytes: with 500 ms left and 30 ms held, poll sleeps 30 and the next
    // pass goes on with about 470. The minimum of 1 avoids a busy loop.
    if (held >= 0 && (wait < 0 || held < wait)) wait = std::max(held, 1);
    // poll skips negative descriptors, so a hung-up terminal, which would be ready at every call,
    // cannot make this loop spin.
    pollfd fds[2] = {{Lost_ ? -1 : Fd_, POLLIN, 0}, {terminal_restore::Wake_Fd(), POLLIN, 0}};
    poll(fds, 2, wait);
  }
}

// A negative timeout waits without limit. False can come before the time is up, when input arrived
// that put nothing in Keys_.
bool TtyDevice::Poll_Input(int timeoutMs) {
  Take_In(timeoutMs, true);
  return !Keys_.empty();
}

void TtyDevice::Beep() {
  if (Fd_ >= 0) Send(Bell_);
}

// Signals, resizes and typing are still taken in meanwhile. The time must not be negative, which
// Take_In reads as no limit.
void TtyDevice::Delay(int milliseconds) { Take_In(milliseconds, false); }

bool TtyDevice::Mouse_Reset() {
  if (MouseCapable_ && !MouseOn_ && Fd_ >= 0) {
    // Recorded with its undo, so any restore also stops the reports; MouseOn_ keeps a second call
    // from recording it twice.
    terminal_restore::Change(MouseOn, MouseOff);
    MouseOn_ = true;
  }
  Mouse_.Reset();
  return MouseOn_;
}

}  // namespace platform
