#include "platform/terminal_device.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_restore.h"
#include "platform/terminal_writer.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/console_restore.h"

namespace platform {
namespace {

// The console reports a resize with WINDOW_BUFFER_SIZE_EVENT only for the buffer, and
// some consoles (wine's on a terminal) never do: the window's size is read this often.
constexpr int SizeCheckMs = 500;
constexpr int Interrupt = 2;  // the signal number Ctrl+C stands for
// The cursor's height in percent of the cell: a block, and the usual underline.
constexpr DWORD BlockCursor = 100;
constexpr DWORD NormalCursor = 25;

long Now_Ms() {
  using namespace std::chrono;
  return static_cast<long>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool Same(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

// The page is drawn as the PC's cells, attributes and all, with WriteConsoleOutputW: the
// console's attribute bits are the PC's (blue, green, red, bright; foreground in the low
// nibble), so colours are exact on every console since Windows 7, without escape sequences.
// Bit 7 is blink on the PC but a bright background in the console: blinking text shows
// steady.
CHAR_INFO Console_Cell(std::uint8_t ch, std::uint8_t attr) {
  CHAR_INFO cell{};
  cell.Char.UnicodeChar = static_cast<WCHAR>(Cp437_To_Unicode(ch));
  cell.Attributes = static_cast<WORD>(attr & 0x7F);
  return cell;
}

// The console window the program runs in, with a screen buffer of its own shown in place
// of the user's while the device is open.
class ConsoleDevice final : public TerminalDevice {
 public:
  ConsoleDevice(HANDLE input, HANDLE output, HANDLE screen, const TerminalOptions& options)
      : TerminalDevice(options), Input_(input), Output_(output), Screen_(screen) {}
  ~ConsoleDevice() override;

  void Close() override;
  void Show(const TextPage& page) override;
  bool Poll_Input(int timeoutMs) override;
  bool Has_Colors() const override { return true; }
  void Beep() override;
  void Delay(int milliseconds) override { Take_In(milliseconds, false); }
  bool Mouse_Reset() override;

  bool Set_Up(std::string& error);

 private:
  void Fit_Screen_To_Window();
  bool Size_Changed();
  void Read_Size();
  void Draw();
  void Draw_Note();
  void Write_Window(bool whole);
  void Place_Cursor(const TextPage& page);
  void Hide_Cursor();
  void Wait_For_Size();
  void Take_In(int timeoutMs, bool untilInput);
  bool Read_Available();
  void Handle_Signals();

  HANDLE Input_;
  HANDLE Output_;
  HANDLE Screen_;
  DWORD InputMode_ = 0;
  SMALL_RECT Window_{};
  PagePlacement Placement_;
  // The window's cells as drawn now and as they are to be.
  std::vector<CHAR_INFO> Shown_;
  std::vector<CHAR_INFO> Cells_;
  DWORD MouseButtons_ = 0;
  bool MessageShown_ = false;
  bool MouseOn_ = false;
  bool Lost_ = false;
  bool Resized_ = false;
  // The cursor as last set: -1 hidden, else its height; and its cell in the buffer.
  int CursorLook_ = 0;
  COORD CursorAt_{-1, -1};
};

ConsoleDevice* OpenDevice = nullptr;

std::string Win32_Error(const char* what) {
  return std::string(what) + " (Windows error " + std::to_string(GetLastError()) + ")";
}

HANDLE Open_Console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                     0, nullptr);
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::Open(const TerminalOptions& options, std::string& error) {
  if (OpenDevice != nullptr) {
    error = "The console is already in use by this program.";
    return nullptr;
  }
  // The console itself, whatever the standard handles were redirected to.
  HANDLE input = Open_Console(L"CONIN$");
  HANDLE output = Open_Console(L"CONOUT$");
  DWORD mode = 0;
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode) ||
      !GetConsoleMode(output, &mode)) {
    error = "There is no console to show the screen on; start the program from a console window "
            "(Command Prompt or PowerShell).";
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    return nullptr;
  }
  HANDLE screen = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  auto device = std::make_unique<ConsoleDevice>(input, output, screen, options);
  if (screen == INVALID_HANDLE_VALUE || !device->Set_Up(error)) {
    if (screen == INVALID_HANDLE_VALUE) error = Win32_Error("cannot make a screen buffer");
    error = "The console could not be set up: " + error + ".";
    device->Close();
    return nullptr;
  }
  OpenDevice = device.get();
  return device;
}

namespace {

bool ConsoleDevice::Set_Up(std::string& error) {
  if (!terminal_restore::Begin_Console(Input_, Output_, error)) return false;
  GetConsoleMode(Input_, &InputMode_);
  // Every key reaches the program as it is typed, Ctrl+C too (it is a key here, as in a
  // terminal's raw mode); the window's size changes are reported. Quick Edit stays as the
  // user has it until the program asks for the mouse.
  InputMode_ = ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS | (InputMode_ & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE));
  if (!terminal_restore::Set_Input_Mode(InputMode_, error)) return false;
  Fit_Screen_To_Window();
  if (!terminal_restore::Show_Screen(Screen_, error)) return false;
  terminal_restore::Install_Signals();
  Read_Size();
  return true;
}

// A new screen buffer may be made in the console's default size rather than the window's:
// it gets the size of the window the user sees, without scrolling. Growing the buffer comes
// before its window can grow, shrinking the window before the buffer can shrink, so the
// buffer's size is set on both sides of the window's.
void ConsoleDevice::Fit_Screen_To_Window() {
  CONSOLE_SCREEN_BUFFER_INFO user{};
  if (!GetConsoleScreenBufferInfo(Output_, &user)) return;
  const COORD size{static_cast<SHORT>(user.srWindow.Right - user.srWindow.Left + 1),
                   static_cast<SHORT>(user.srWindow.Bottom - user.srWindow.Top + 1)};
  const SMALL_RECT window{0, 0, static_cast<SHORT>(size.X - 1), static_cast<SHORT>(size.Y - 1)};
  SetConsoleScreenBufferSize(Screen_, size);
  SetConsoleWindowInfo(Screen_, TRUE, &window);
  SetConsoleScreenBufferSize(Screen_, size);
}

ConsoleDevice::~ConsoleDevice() { Close(); }

void ConsoleDevice::Close() {
  if (Input_ == nullptr) return;
  terminal_restore::Restore();
  terminal_restore::Uninstall_Signals();
  for (HANDLE handle : {Screen_, Output_, Input_})
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  Input_ = Output_ = Screen_ = nullptr;
  if (OpenDevice == this) OpenDevice = nullptr;
}

bool ConsoleDevice::Size_Changed() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(Screen_, &info)) return false;
  const SMALL_RECT& now = info.srWindow;
  return now.Left != Window_.Left || now.Top != Window_.Top || now.Right != Window_.Right ||
         now.Bottom != Window_.Bottom;
}

void ConsoleDevice::Read_Size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(Screen_, &info)) return;
  Window_ = info.srWindow;
  Columns_ = std::max(Window_.Right - Window_.Left + 1, 1);
  Rows_ = std::max(Window_.Bottom - Window_.Top + 1, 1);
  Placement_ = Place_Page(Last_.Rows(), Options_.SpareRow, Options_.Centred, Columns_, Rows_);
  Shown_.clear();
  CursorLook_ = 0;
  CursorAt_ = {-1, -1};
  MessageShown_ = false;
}

void ConsoleDevice::Show(const TextPage& page) {
  if (Input_ == nullptr) return;
  Last_ = page;
  HavePage_ = true;
  Handle_Signals();
  Draw();
}

void ConsoleDevice::Draw() {
  if (!Large_Enough()) {
    Draw_Note();
    Wait_For_Size();
    if (!Large_Enough()) return;
  }
  if (!HavePage_ || Input_ == nullptr) return;
  const auto columns = static_cast<std::size_t>(Columns_);
  Cells_.assign(columns * static_cast<std::size_t>(Rows_), Console_Cell(' ', 0x07));
  const int shown = std::min(PageColumns, Columns_ - Placement_.Left);
  for (int row = 1; row <= Last_.Rows(); ++row) {
    const int at = Placement_.Terminal_Row(row);
    if (at == 0 || at > Rows_) continue;
    for (int column = 1; column <= shown; ++column) {
      const TextCell& cell = Last_.At(column, row);
      Cells_[static_cast<std::size_t>(at - 1) * columns + static_cast<std::size_t>(Placement_.Left + column - 1)] =
          Console_Cell(cell.Char, cell.Attr);
    }
  }
  Write_Window(false);
  Place_Cursor(Last_);
}

void ConsoleDevice::Draw_Note() {
  if (MessageShown_ || Input_ == nullptr) return;
  const std::string note = Too_Small_Note();
  const std::vector<std::string_view> lines = Message_Lines(note, Columns_);
  const auto columns = static_cast<std::size_t>(Columns_);
  Cells_.assign(columns * static_cast<std::size_t>(Rows_), Console_Cell(' ', 0x07));
  const int top = std::max(1, (Rows_ - static_cast<int>(lines.size())) / 2 + 1);
  for (std::size_t n = 0; n < lines.size() && top + static_cast<int>(n) <= Rows_; ++n) {
    const int left = (Columns_ - static_cast<int>(lines[n].size())) / 2 + 1;
    const std::size_t at = (static_cast<std::size_t>(top - 1) + n) * columns + static_cast<std::size_t>(left - 1);
    for (std::size_t i = 0; i < lines[n].size(); ++i)
      Cells_[at + i] = Console_Cell(static_cast<std::uint8_t>(lines[n][i]), 0x07);
  }
  Write_Window(true);
  Hide_Cursor();
  MessageShown_ = true;
}

// Writes the rows of the window that changed since the last time, in one call.
void ConsoleDevice::Write_Window(bool whole) {
  const auto columns = static_cast<std::size_t>(Columns_);
  if (Shown_.size() != Cells_.size()) whole = true;
  int first = 0, last = Rows_ - 1;
  if (!whole) {
    auto row_same = [&](int row) {
      const std::size_t at = static_cast<std::size_t>(row) * columns;
      return std::equal(Cells_.begin() + static_cast<std::ptrdiff_t>(at),
                        Cells_.begin() + static_cast<std::ptrdiff_t>(at + columns),
                        Shown_.begin() + static_cast<std::ptrdiff_t>(at), Same);
    };
    while (first <= last && row_same(first)) ++first;
    while (last >= first && row_same(last)) --last;
    if (first > last) return;
  }
  SMALL_RECT region{Window_.Left, static_cast<SHORT>(Window_.Top + first), Window_.Right,
                    static_cast<SHORT>(Window_.Top + last)};
  if (!WriteConsoleOutputW(Screen_, Cells_.data(), COORD{static_cast<SHORT>(Columns_), static_cast<SHORT>(Rows_)},
                           COORD{0, static_cast<SHORT>(first)}, &region)) {
    Lost_ = true;
    return;
  }
  Shown_ = Cells_;
}

void ConsoleDevice::Hide_Cursor() {
  if (CursorLook_ == -1) return;
  CONSOLE_CURSOR_INFO info{NormalCursor, FALSE};
  SetConsoleCursorInfo(Screen_, &info);
  CursorLook_ = -1;
}

void ConsoleDevice::Place_Cursor(const TextPage& page) {
  if (page.Cursor_Hidden()) {
    Hide_Cursor();
    return;
  }
  // On the row left out the cursor stands on the row above, as on a terminal.
  int row = Placement_.Terminal_Row(page.CursorRow);
  if (row == 0) row = Placement_.Terminal_Row(page.CursorRow - 1);
  const COORD at{static_cast<SHORT>(Window_.Left + std::clamp(Placement_.Left + page.CursorColumn, 1, Columns_) - 1),
                 static_cast<SHORT>(Window_.Top + std::clamp(row, 1, Rows_) - 1)};
  if (at.X != CursorAt_.X || at.Y != CursorAt_.Y) {
    SetConsoleCursorPosition(Screen_, at);
    CursorAt_ = at;
  }
  const int look = static_cast<int>(page.CursorStart == 0 ? BlockCursor : NormalCursor);
  if (look != CursorLook_) {
    CONSOLE_CURSOR_INFO info{static_cast<DWORD>(look), TRUE};
    SetConsoleCursorInfo(Screen_, &info);
    CursorLook_ = look;
  }
}

// Keys typed while the page cannot be seen are not acted on, but for Ctrl-C and Esc: they
// end the program as Ctrl+C from another program does, so a sysop who cannot make the
// window larger can leave.
void ConsoleDevice::Wait_For_Size() {
  while (Input_ != nullptr && !Lost_ && !Large_Enough()) {
    HANDLE waits[2] = {Input_, terminal_restore::Wake_Event()};
    WaitForMultipleObjects(waits[1] != nullptr ? 2 : 1, waits, FALSE, SizeCheckMs);
    if (Read_Available()) {
      if (Take_Leave_Keys()) Terminate(Interrupt);
    }
    Handle_Signals();
    if (Input_ == nullptr) return;
    if (Resized_ || Size_Changed()) {
      Resized_ = false;
      Read_Size();
    }
    if (!Large_Enough()) Draw_Note();
  }
}

void ConsoleDevice::Handle_Signals() {
  int signal = terminal_restore::Take_Signal();
  if (signal == 0 && Lost_ && !HangupTold_) signal = HangupSignal;
  if (signal != 0) Terminate(signal);
  if (Input_ != nullptr && (std::exchange(Resized_, false) || Size_Changed())) {
    Read_Size();
    Draw();
  }
}

bool ConsoleDevice::Read_Available() {
  bool any = false;
  INPUT_RECORD records[64];
  DWORD pending = 0;
  while (Input_ != nullptr && !Lost_) {
    if (!GetNumberOfConsoleInputEvents(Input_, &pending)) {
      Lost_ = true;
      break;
    }
    if (pending == 0) break;
    DWORD count = 0;
    if (!ReadConsoleInputW(Input_, records, static_cast<DWORD>(std::size(records)), &count)) {
      Lost_ = true;
      break;
    }
    for (DWORD n = 0; n < count; ++n) {
      const INPUT_RECORD& record = records[n];
      if (record.EventType == KEY_EVENT) {
        BiosKey key;
        if (!Console_Key(record.Event.KeyEvent, key)) continue;
        for (WORD repeat = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); repeat > 0; --repeat)
          Buffer_Key(key);
        any = true;
      } else if (record.EventType == MOUSE_EVENT && MouseOn_) {
        for (const TerminalInput& input : Console_Mouse(record.Event.MouseEvent, MouseButtons_, Window_.Left, Window_.Top))
          Apply(input, Placement_);
        any = true;
      } else if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
        Resized_ = true;
      }
    }
  }
  return any;
}

void ConsoleDevice::Take_In(int timeoutMs, bool untilInput) {
  const long deadline = Now_Ms() + std::max(timeoutMs, 0);
  for (;;) {
    Handle_Signals();
    if (Input_ == nullptr) return;
    const bool any = Read_Available();
    if (untilInput && (any || !Keys_.empty() || Lost_)) return;
    const long now = Now_Ms();
    int wait = timeoutMs < 0 ? SizeCheckMs : static_cast<int>(std::max(deadline - now, 0L));
    if (timeoutMs >= 0 && wait == 0) return;
    wait = std::min(wait, SizeCheckMs);
    HANDLE waits[2] = {Input_, terminal_restore::Wake_Event()};
    if (Lost_) {
      waits[0] = waits[1];
      waits[1] = nullptr;
    }
    const DWORD handles = waits[1] != nullptr ? 2 : waits[0] != nullptr ? 1 : 0;
    if (handles == 0) {
      Sleep(static_cast<DWORD>(wait));
    } else {
      WaitForMultipleObjects(handles, waits, FALSE, static_cast<DWORD>(wait));
    }
  }
}

bool ConsoleDevice::Poll_Input(int timeoutMs) {
  Take_In(timeoutMs, true);
  return !Keys_.empty();
}

// The bell through the console, which rings it without waiting for it.
void ConsoleDevice::Beep() {
  if (Input_ == nullptr) return;
  DWORD written = 0;
  WriteConsoleW(Screen_, L"\a", 1, &written, nullptr);
}

bool ConsoleDevice::Mouse_Reset() {
  DWORD buttons = 0;
  if (!MouseOn_ && Input_ != nullptr && GetNumberOfConsoleMouseButtons(&buttons) && buttons > 0) {
    // Quick Edit would take the mouse's clicks for selecting text.
    std::string error;
    DWORD mode = (InputMode_ | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS) & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE);
    if (terminal_restore::Set_Input_Mode(mode, error)) {
      InputMode_ = mode;
      MouseOn_ = true;
    }
  }
  Mouse_.Reset();
  return MouseOn_;
}

}  // namespace
}  // namespace platform
