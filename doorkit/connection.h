// The caller's line: standard input and output, an inherited socket or serial descriptor,
// or a connection the door made to its host (--connect), raw or speaking telnet. A lost carrier is remembered, never thrown.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

#include "platform/telnet_codec.h"

namespace doorkit {

// GIVRO_TELNET: auto speaks telnet on an inherited socket, the raw line hosts such as Mystic
// and Synchronet's socket doors hand over; a host that bridges the line itself gives stdio
// or waits for the door's connection.
enum class TelnetSetting { Auto, On, Off };
// Null or empty is Auto; Known is false for a value that is none of the three (Auto then).
TelnetSetting TelnetSettingFrom(const char* value, bool& known);

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Standard input and output; a terminal there is put in raw mode.
  void OpenStandardIo();
  // An inherited line, or one the door connected; it is kept from the children the door runs.
  void OpenDescriptor(int fd);
  bool IsOpen() const { return ReadFd_ >= 0; }
  int ReadFd() const { return ReadFd_; }
  int WriteFd() const { return WriteFd_; }
  bool OwnsDescriptor() const { return Owned_; }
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
  bool CarrierLost() const { return Lost_; }

  // Raw mode again after a child program may have changed the terminal's settings.
  void ReapplyRawMode();
  void RestoreTerminal();
  // Gives the line back: the terminal restored and an inherited descriptor closed.
  void Release();

 private:
  void EnterRawMode(int fd);
  void WriteRaw(std::string_view bytes);

  int ReadFd_ = -1;
  int WriteFd_ = -1;
  bool Owned_ = false;
  bool Lost_ = false;
  bool Telnet_ = false;
  platform::TelnetDecoder Decoder_;
  std::string Encoded_;
  std::string Pending_;
  std::size_t PendingAt_ = 0;
};

// SIGPIPE ignored, so a write to a closed line reports EPIPE; SIGHUP and SIGTERM only set
// a flag; crash signals put a raw terminal back before the program dies.
void InstallConnectionSignals();
bool HangupSignalled();
// Sends the last hang-up signal on to Pid when one came since passedOn was counted, so that
// a program the door runs ends with it.
void PassHangupOn(int pid, int& passedOn);

}  // namespace doorkit
