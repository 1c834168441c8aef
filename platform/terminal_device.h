// The terminal back end of the screen device: shows the text page on the terminal the
// program runs in (/dev/tty, or the Windows console; standard output is left alone) and
// takes its keys and mouse. One device is open at a time.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/mouse_driver.h"
#include "platform/screen_device.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_writer.h"
#include "platform/text_page.h"

namespace platform {

struct TerminalOptions {
  // Names the program in the note shown while the terminal is too small for the page.
  std::string Name = "GIVRO Manager";
  // The rows the page has; the terminal needs at least these and 80 columns.
  int Rows = 25;
  // A page row that holds nothing a user needs, left out on a terminal one row short;
  // 0 when every row is needed.
  int SpareRow = 0;
  // On a larger terminal the page stands in its middle rather than at its top-left corner.
  bool Centred = false;
  // The terminal to use; tests name a pseudo-terminal. The Windows side always uses the
  // console the program runs in.
  std::string Path = "/dev/tty";
};

// The terminal on Linux, the console window on Windows: each side has its own device
// behind this class, made by Open.
class TerminalDevice : public ScreenDevice {
 public:
  // Called with the signal when SIGINT, SIGTERM or SIGHUP arrived; runs inside
  // Poll_Input, Delay or Show. The default closes the device and exits with 128 + signal.
  // On Windows the console's events stand in, with the same numbers: Ctrl+C (2, when
  // another program sends it), Ctrl+Break (15), and the window closed, the user logged off
  // or the system shut down (1).
  using TerminationHandler = std::function<void(int signal)>;

  // Takes the terminal over: raw mode, the alternate screen, keypad keys. Returns nullptr
  // and a sentence for the user in error when there is no usable terminal.
  static std::unique_ptr<TerminalDevice> Open(const TerminalOptions& options, std::string& error);
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Gives the terminal back as it was; the device shows and reads nothing afterwards.
  virtual void Close() = 0;
  void Set_Termination_Handler(TerminationHandler handler) { OnTermination_ = std::move(handler); }

  // The terminal's size now.
  int Columns() const { return Columns_; }
  int Rows() const { return Rows_; }

  // ScreenDevice; each side has Show, Poll_Input, Has_Colors, Beep, Delay and Mouse_Reset.
  // Poll_Input also returns early, with false, when mouse input came in. While the terminal
  // is too small, Show shows the message and waits for a larger one. The first Mouse_Reset
  // turns the terminal's mouse reporting on; false when it has none.
  BiosKey Take_Key() override;
  MouseState Mouse_State() override { return Mouse_.State(); }
  void Mouse_Place(int pixelX, int pixelY) override { Mouse_.Place(pixelX, pixelY); }
  int Mouse_Presses(int button) override { return Mouse_.Presses(button); }

 protected:
  explicit TerminalDevice(const TerminalOptions& options) : Options_(options), Last_(options.Rows) {}

  // The rows the terminal needs: the page's, but for a spare row that may go.
  int Needed_Rows() const;
  bool Large_Enough() const;
  // What the terminal shows while it is too small: the size needed, its own, the way out.
  std::string Too_Small_Note() const;
  // A key into the keyboard buffer, unless it is full.
  void Buffer_Key(BiosKey key);
  // A key or mouse event the terminal reported, the pointer's cell as Placement shows the
  // page.
  void Apply(const TerminalInput& input, const PagePlacement& placement);
  // Empties the keyboard buffer while the page cannot be seen; true when Ctrl-C or Esc was
  // in it, which end the program then.
  bool Take_Leave_Keys();
  // Tells the program of the signal (the termination handler, or the default: close and
  // exit with 128 + signal). A hangup is told once.
  void Terminate(int signal);

  // The hangup's number on both sides.
  static constexpr int HangupSignal = 1;

  TerminalOptions Options_;
  MouseDriver Mouse_;
  std::deque<BiosKey> Keys_;
  TerminationHandler OnTermination_;
  TextPage Last_;
  bool HavePage_ = false;
  bool HangupTold_ = false;
  int Columns_ = 80;
  int Rows_ = 25;
};

}  // namespace platform
