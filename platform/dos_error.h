// DOS error numbers, the currency of every file step in both programs.
#pragma once

#include <string>

namespace platform {

inline constexpr int DosOk = 0;
inline constexpr int DosFileNotFound = 2;
inline constexpr int DosPathNotFound = 3;
inline constexpr int DosTooManyOpenFiles = 4;
inline constexpr int DosAccessDenied = 5;
inline constexpr int DosNoMoreFiles = 18;
inline constexpr int DosSharingViolation = 32;  // Windows: another program holds the file
inline constexpr int DosLockViolation = 33;     // Windows: another program locked that part
inline constexpr int DosShortRead = 100;   // a read found less than a whole record
inline constexpr int DosShortWrite = 101;  // a write could not write a whole record
inline constexpr int DosFileNotOpen = 103;

// Maps an errno value to the nearest DOS code; anything without a close match is 5.
int Dos_Error_From_Errno(int err);

// The DOS code of an errno value that this system's file services give for an error DOS
// had a code of its own for (Windows' sharing and lock violations); 0 for any other.
int System_Dos_Error(int err);

// The error as a sysop reads it in a message: "file not found", "access denied", ...
std::string Dos_Error_Text(int error);

// Like Dos_Error_From_Errno, but tells "path not found" (3) from "file not found" (2)
// for ENOENT by looking at the folder part of Path, as DOS does (where the system does not
// tell them apart itself).
int Dos_Error_For_Path(int err, const char* path);

}  // namespace platform
