// Text and error conversions at the Win32 calls of the Windows side: paths are UTF-8 inside
// the programs and UTF-16 at the system, errors are errno values in the contracts. And what
// the Windows side of the file services shares: CRT descriptors over Win32 handles.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Invalid UTF-8 becomes U+FFFD, as the system would show it.
std::wstring Wide_Path(std::string_view utf8);
// For a file to open: false for bytes that are no UTF-8, which would name another file.
bool Wide_Path(std::string_view utf8, std::wstring& wide);
std::string Utf8_Path(std::wstring_view wide);

// The errno value nearest to a GetLastError code; EIO for anything unlisted. Sharing and
// lock violations give EBUSY and EDEADLK, which Dos_Error_From_Errno turns back into DOS's
// 32 and 33.
int Errno_From_Win32(unsigned long error);
inline int Last_Errno() { return Errno_From_Win32(GetLastError()); }

// Every file of the door folder is opened so: the Manager and several doors use GIVRO.DAT at
// once, and a replacement can take the place of a file that others have open.
inline constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A CRT descriptor (binary) that owns Handle; -1, with Handle closed, when none was left.
int Descriptor_For(HANDLE handle, bool readOnly);
// The handle under a CRT descriptor; INVALID_HANDLE_VALUE for none.
HANDLE Handle_Of(int fd);

// True when Path's owner is this process's user, or the owner the process gives what it
// makes (the Administrators group for an elevated administrator).
bool Owned_By_This_Process(const std::wstring& path);

// True for names Windows takes as devices in every folder (CON, NUL, COM1, LPT1, AUX, PRN,
// also with an extension or trailing spaces): opening one would reach the device.
bool Is_Device_Name(std::string_view leaf);

// A security identifier's bytes, and one copied from the system's (empty for none).
using Sid = std::vector<BYTE>;
Sid Copy_Of_Sid(PSID sid);

// This process's user, and the owner it gives what it makes (Administrators, when elevated):
// whom a file's owner must be for the process to trust it as its own.
std::vector<Sid> This_Process_Sids();

// Create_Unique_File with the share mode Share: OwnFile leaves out FILE_SHARE_DELETE, so
// that nobody deletes a live process's file.
int Create_Unique_Handle(const std::string& folder, std::string_view stem, std::string_view suffix, DWORD share,
                         HANDLE& handle, std::string& path);

}  // namespace platform
