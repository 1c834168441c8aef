// The seam through which tests make a chosen file step fail, so that the programs'
// failure paths run without a broken disk. Production code never arms it.
#pragma once

#include <array>
#include <string>

namespace platform {

enum class FileStep { Open, Create, Read, Write, Seek, Close, Delete, Rename, Flush, Size };
inline constexpr int FileStepCount = 10;

const char* File_Step_Name(FileStep step);

// Arms one fault: the Occurrence-th call of Step (1 = the next one) on a path that contains
// PathPart (empty: any path) fails with DosError; 0 picks the step's natural code
// (100 for Read, 101 for Write, 2 for Open, 5 otherwise). Earlier faults stay armed.
void Fail_File_Step(FileStep step, int occurrence = 1, int dosError = 0, std::string pathPart = {});

// As DosError: the process is killed outright (SIGKILL; on Windows TerminateProcess with
// exit code 137) when the fault fires, before the step acts, as a crash or a host's kill -9
// would stop it there.
inline constexpr int KillProcess = -1;
[[noreturn]] void Kill_Process_Outright();

// Disarms every fault and zeroes the call counts.
void Clear_File_Faults();

// True when an armed fault has fired since the last Clear_File_Faults.
bool File_Fault_Fired();

// Calls of Step since the last Clear_File_Faults, whether they failed or not.
int File_Step_Calls(FileStep step);

// What Check_File_Fault looks at on every call, kept where it can be read without a call:
// passes over many records check once per record.
struct FileFaultCounts {
  int Armed = 0;
  std::array<int, FileStepCount> Calls{};
};
extern constinit FileFaultCounts FaultCounts;

// The armed faults' part of Check_File_Fault.
int Check_Armed_File_Fault(FileStep step, const std::string& path);

// Called by every file service before it acts: 0, or the DOS error the step must fail with.
inline int Check_File_Fault(FileStep step, const std::string& path) {
  ++FaultCounts.Calls[static_cast<int>(step)];
  return FaultCounts.Armed == 0 ? 0 : Check_Armed_File_Fault(step, path);
}

}  // namespace platform
