// The caller's line: standard input and output, an inherited socket or serial descriptor,
// or a connection the door made to its host (--connect), raw or speaking telnet. A lost carrier is remembered, never thrown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/child_process.h"
#include "platform/telnet_codec.h"

namespace doorkit {

// GIVRO_TELNET: auto speaks telnet on an inherited socket, the raw line hosts such as Mystic
// and Synchronet's socket doors hand over; a host that bridges the line itself gives stdio
// or waits for the door's connection.
enum class TelnetSetting { Auto, On, Off };
// Null or empty is Auto; Known is false for a value that is none of the three (Auto then).
TelnetSetting TelnetSettingFrom(const char* value, bool& known);

// How the system names a line: a descriptor (POSIX), a SOCKET or a HANDLE (Windows); -1 none.
using LineHandle = std::intptr_t;

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Standard input and output; a terminal there is put in raw mode.
  void OpenStandardIo();
  // DOOR32.SYS's line: comm type 2 a socket, 1 a serial port, Number as the host wrote it.
  // False, with nothing opened, when Number is no such line open in this process.
  bool OpenInherited(int commType, int number);
  // A socket the door connected itself (--connect).
  void OpenConnected(LineHandle socket);
  // Inherited and connected lines are kept from the children the door runs but the one
  // that is handed the line.
  bool IsOpen() const { return Read_ != -1; }
  bool IsSocket() const { return Socket_; }
  // Standard error leads to the caller too (one terminal or socket for all three).
  bool SharesStandardError() const;
  // Gives a program the door runs the line: as its standard input and output (POSIX), or
  // as its one inherited handle, whose number DSZ_HANDLE in its environment tells (Windows).
  void HandTo(platform::ChildIo& io) const;
  // From here on every 0xFF sent is doubled and telnet commands are taken out of the input.
  void UseTelnet(bool on) { Telnet_ = on; }
  bool SpeaksTelnet() const { return Telnet_; }
  // After another program had the line: a command it left half-read is not ours to finish.
  void ForgetTelnetState() { Decoder_.Reset(); }

  // The next byte within timeoutMs (0: do not wait, -1: no limit), or -1 on a timeout, a
  // signal or a lost carrier.
  int ReadByte(int timeoutMs);
  // Takes in what has arrived, without handing it out, so that a hang-up is seen. False
  // when nothing was read.
  bool TakeIn(int timeoutMs);
  // Sends every byte, waiting while the line is busy; bytes after a carrier loss are dropped.
  void Write(std::string_view bytes);
  // Waits until the bytes written have left for the caller.
  void Drain();
  // Sleeps TimeoutMs, or less when a hang-up signal comes.
  void Pause(int timeoutMs);
  bool CarrierLost() const { return Lost_; }

  // Raw mode again after a child program may have changed the terminal's settings.
  void ReapplyRawMode();
  void RestoreTerminal();
  // Gives the line back: the terminal restored and an inherited descriptor closed.
  void Release();

 private:
  struct Side;  // what one system's side keeps of the line

  void OpenDescriptor(LineHandle line);
  void EnterRawMode(LineHandle line);
  // Up to Size bytes that arrived within TimeoutMs; 0 for none, with Lost_ set when the
  // carrier is gone.
  int ReadSome(char* buffer, int size, int timeoutMs);
  void WriteRaw(std::string_view bytes);

  LineHandle Read_ = -1;
  LineHandle Write_ = -1;
  bool Owned_ = false;
  bool Socket_ = false;
  std::unique_ptr<Side> Side_;
  bool Lost_ = false;
  bool Telnet_ = false;
  platform::TelnetDecoder Decoder_;
  std::string Encoded_;
  std::string Pending_;
  std::size_t PendingAt_ = 0;
};

// SIGPIPE ignored, so a write to a closed line reports EPIPE; SIGHUP and SIGTERM only set
// a flag; crash signals put a raw terminal back before the program dies. On Windows the
// console's close, Ctrl+C and Ctrl+Break events (and log-off, shut-down) set that flag.
void InstallConnectionSignals();
bool HangupSignalled();
// Sends the last hang-up signal on to Pid when one came since passedOn was counted, so that
// a program the door runs ends with it. On Windows the program shares the console and gets
// the event itself; one still running a few seconds later is ended.
void PassHangupOn(int pid, int& passedOn);

}  // namespace doorkit
