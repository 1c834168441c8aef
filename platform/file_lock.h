// A lock on the whole of an open file that every process sees, and the other machines of a
// folder shared over the network: a POSIX record lock (fcntl) on Linux; on Windows a
// LockFileEx range from byte 0 over every byte, which wine and Samba turn into the same
// fcntl lock, so that Linux and Windows programs on one folder exclude each other.
#pragma once

namespace platform {

// Tries once to lock all of the open file Fd, shared or exclusive: 0; EAGAIN when another
// process holds a lock in the way; another errno value when the file cannot be locked.
int Try_Lock_Whole_File(int fd, bool exclusive);

// Lets the lock go and closes Fd.
void Close_Locked_File(int fd);

}  // namespace platform
