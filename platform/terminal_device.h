// The terminal back end of the screen device: shows the text page on the terminal the
// program runs in (/dev/tty; standard output is left alone) and takes its keys and mouse.
// One device is open at a time.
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
  // The terminal to use; tests name a pseudo-terminal.
  std::string Path = "/dev/tty";
};

class TerminalDevice final : public ScreenDevice {
 public:
  // Called with the signal when SIGINT, SIGTERM or SIGHUP arrived; runs inside
  // Poll_Input, Delay or Show. The default closes the device and exits with 128 + signal.
  using TerminationHandler = std::function<void(int signal)>;

  // Takes the terminal over: raw mode, the alternate screen, keypad keys. Returns nullptr
  // and a sentence for the user in error when there is no usable terminal.
  static std::unique_ptr<TerminalDevice> Open(const TerminalOptions& options, std::string& error);
  ~TerminalDevice() override;
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  // Gives the terminal back as it was; the device shows and reads nothing afterwards.
  void Close();
  void Set_Termination_Handler(TerminationHandler handler) { OnTermination_ = std::move(handler); }

  // The terminal's size now.
  int Columns() const { return Columns_; }
  int Rows() const { return Rows_; }

  // ScreenDevice. Poll_Input also returns early, with false, when mouse input came in.
  // While the terminal is too small, Show shows the message and waits for a larger one.
  void Show(const TextPage& page) override;
  bool Poll_Input(int timeoutMs) override;
  BiosKey Take_Key() override;
  bool Has_Colors() const override { return Writer_.Has_Colors(); }
  void Beep() override;
  void Delay(int milliseconds) override;
  // The first reset turns the terminal's mouse reporting on; false when it has none.
  bool Mouse_Reset() override;
  MouseState Mouse_State() override { return Mouse_.State(); }
  void Mouse_Place(int pixelX, int pixelY) override { Mouse_.Place(pixelX, pixelY); }
  int Mouse_Presses(int button) override { return Mouse_.Presses(button); }

 private:
  TerminalDevice(int fd, const TerminalOptions& options, TerminalStrings strings);

  bool Large_Enough() const;
  int Needed_Rows() const;
  // What the terminal shows while it is too small: the size needed, its own, the way out.
  std::string Too_Small_Note() const;
  void Show_Too_Small_Note();
  void Read_Size();
  void Draw();
  void Wait_For_Size();
  // Takes in input for up to timeoutMs; with untilInput it returns once some came in.
  void Take_In(int timeoutMs, bool untilInput);
  bool Read_Available();
  void Apply(const TerminalInput& input);
  void Handle_Signals();
  void Terminate(int signal);
  void Send(const std::string& bytes);
  void Lost();

  int Fd_;
  TerminalOptions Options_;
  TerminalWriter Writer_;
  TerminalKeyDecoder Decoder_;
  MouseDriver Mouse_;
  std::deque<BiosKey> Keys_;
  TerminationHandler OnTermination_;
  TextPage Last_;
  bool HavePage_ = false;
  bool MessageShown_ = false;
  bool MouseCapable_ = false;
  bool MouseOn_ = false;
  bool Lost_ = false;
  bool HangupTold_ = false;
  int Columns_ = 80;
  int Rows_ = 25;
  std::string Bell_;
};

}  // namespace platform
