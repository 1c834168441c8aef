/*
 * File access by descriptor, carried out on the Win32 handle behind it. Read_At and Write_At work
 * at an absolute offset, loop until the size is reached and return the bytes done, with failure
 * told apart through err. The remaining functions return 0 or the value of Last_Errno.
 */
#include "platform/descriptor.h"

#include <windows.h>

#include <algorithm>

#include "platform/windows/win32_files.h"

namespace platform {
namespace {

// At most this much per call: ReadFile and WriteFile count in 32 bits.
constexpr std::size_t ChunkBytes = 1u << 30;

// Splits the offset into two 32-bit halves: 0x100000005 gives OffsetHigh 1 and Offset 5.
OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(offset);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

}  // namespace

std::size_t Read_At(int fd, std::uint8_t* data, std::size_t size, std::uint64_t offset, int& err) {
  err = 0;
  const HANDLE handle = Handle_Of(fd);
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED where = At(offset + done);
    DWORD got = 0;
    // The minimum is taken before narrowing, so a request of 3 GiB becomes three calls instead of
    // losing its upper bits.
    const DWORD want = static_cast<DWORD>(std::min(size - done, ChunkBytes));
    if (!ReadFile(handle, data + done, want, &got, &where)) {
      // A read starting at or past the end can fail with this error; it counts as a normal end,
      // leaving err at 0.
      if (GetLastError() != ERROR_HANDLE_EOF) err = Last_Errno();
      break;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

std::size_t Write_At(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t offset, int& err) {
  err = 0;
  const HANDLE handle = Handle_Of(fd);
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED where = At(offset + done);
    DWORD put = 0;
    const DWORD want = static_cast<DWORD>(std::min(size - done, ChunkBytes));
    if (!WriteFile(handle, data + done, want, &put, &where)) {
      err = Last_Errno();
      break;
    }
    // Stops a write that makes no progress from looping forever. Err stays 0, so callers must
    // compare the count with the size.
    if (put == 0) break;
    done += put;
  }
  return done;
}

int Descriptor_Size(int fd, std::uint64_t& bytes) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(Handle_Of(fd), &size)) return Last_Errno();
  bytes = static_cast<std::uint64_t>(size.QuadPart);
  return 0;
}

int Truncate_Descriptor(int fd, std::uint64_t bytes) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(bytes);
  if (!SetFileInformationByHandle(Handle_Of(fd), FileEndOfFileInfo, &end, sizeof end)) return Last_Errno();
  return 0;
}

int Flush_Descriptor(int fd) { return FlushFileBuffers(Handle_Of(fd)) ? 0 : Last_Errno(); }

}  // namespace platform
