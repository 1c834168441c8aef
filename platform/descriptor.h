// The open and close steps shared by the file services, each through the test seam, and
// what the file services do with an open descriptor, which each system does its own way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_faults.h"

namespace platform {

// Opens Path with Flags as the given step, as a file of a shared folder (Open_Shared_File:
// trusted links only, a new file shared with the folder's group); a folder is refused as
// DOS refuses it (5).
// On success Fd holds the new descriptor (an old one is closed); 0 or a DOS error number.
int Open_Descriptor(const std::string& path, int flags, FileStep step, int& fd);

// Closes Fd as the close step on Path; Fd is -1 afterwards unless the seam failed the step.
int Close_Descriptor(int& fd, const std::string& path);

// Reads or writes all of Size bytes at byte Offset of Fd, whatever its position, trying
// again after signals; the bytes moved. Err is the errno value of the error that stopped it
// short, 0 when the file ended (or, writing, when nothing more could be written).
std::size_t Read_At(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset, int& err);
std::size_t Write_At(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset, int& err);

// The open file's size in bytes, its cut to Bytes, and forcing what was written onto the
// disk; each 0 or an errno value.
int Descriptor_Size(int fd, std::uint64_t& bytes);
int Truncate_Descriptor(int fd, std::uint64_t bytes);
int Flush_Descriptor(int fd);

}  // namespace platform
