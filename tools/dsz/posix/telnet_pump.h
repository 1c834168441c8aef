// dsz on a telnet line (DSZ_TELNET=1): sz cannot speak telnet, so dsz stands between it and
// the line. sz's bytes go out with every 0xFF doubled; the line's telnet commands are taken
// out before sz reads, so sz sees the receiver's bytes only.
#pragma once

namespace dsz {

enum class PumpRole {
  Sender,  // this process is the child: standard input and output lead to the pump now
  Done,    // the pump ran until the sender ended; WaitStatus is the sender's
  Failed,  // nothing was started; Error tells why
};

// With the line on standard input and output, forks. The child gets one end of a socket
// pair as its standard input and output and returns Sender, to go on sending there; the
// parent pumps between the line and the pair, passes the host's signals on, and returns
// Done once the child has ended and its last bytes have left for the line.
PumpRole Run_Telnet_Pump(int& waitStatus, int& error);

}  // namespace dsz
