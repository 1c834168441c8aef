/*
 * Holds the armed faults in one shared state and mirrors their number into FaultCounts.Armed, so
 * that the inline check calls in here only while something is armed. A matching call counts a
 * fault down; the call that finds it at zero removes it, records a file failure and hands the DOS
 * error back to the file service.
 */
#include "platform/file_faults.h"

#include <array>
#include <vector>

#include <cerrno>

#include "platform/dos_error.h"
#include "platform/file_failure.h"

namespace platform {
namespace {

struct ArmedFault {
  FileStep Step;
  int CallsLeft;  // matching calls still to pass before this one fails
  int DosError;
  std::string PathPart;
};

struct FaultState {
  std::vector<ArmedFault> Armed;
  bool Fired = false;
};

// Built on first use, so a fault can be armed even from another file's static initialiser.
FaultState& State() {
  static FaultState state;
  return state;
}

// The reason a real failure with that DOS code most likely had, for the report.
int Errno_For(int dosError) {
  switch (dosError) {
    case DosFileNotFound: return ENOENT;
    case DosPathNotFound: return ENOTDIR;
    case DosTooManyOpenFiles: return EMFILE;
    case DosShortWrite: return ENOSPC;
    case DosAccessDenied: return EACCES;
    // DosShortRead lands here: with no errno, the report falls back on the DOS meaning.
    default: return 0;
  }
}

int Natural_Error(FileStep step) {
  switch (step) {
    case FileStep::Read: return DosShortRead;
    case FileStep::Write: return DosShortWrite;
    case FileStep::Open: return DosFileNotFound;
    default: return DosAccessDenied;
  }
}

}  // namespace

constinit FileFaultCounts FaultCounts;

const char* File_Step_Name(FileStep step) {
  // Indexed by the enum's value, so the order must follow FileStep.
  static constexpr const char* names[FileStepCount] = {
      "open", "create", "read", "write", "seek", "close", "delete", "rename", "flush", "size"};
  return names[static_cast<int>(step)];
}

void Fail_File_Step(FileStep step, int occurrence, int dosError, std::string pathPart) {
  // Occurrence 3 is stored as 2 calls still to pass. Only 0 is replaced by the natural code, so
  // KillProcess (-1) gets through unchanged.
  State().Armed.push_back(ArmedFault{step, occurrence - 1, dosError == 0 ? Natural_Error(step) : dosError,
                                     std::move(pathPart)});
  FaultCounts.Armed = static_cast<int>(State().Armed.size());
}

void Clear_File_Faults() {
  State() = FaultState{};
  FaultCounts = FileFaultCounts{};
}

bool File_Fault_Fired() { return State().Fired; }

int File_Step_Calls(FileStep step) { return FaultCounts.Calls[static_cast<int>(step)]; }

int Check_Armed_File_Fault(FileStep step, const std::string& path) {
  FaultState& state = State();
  for (auto it = state.Armed.begin(); it != state.Armed.end(); ++it) {
    if (it->Step != step) continue;
    if (!it->PathPart.empty() && path.find(it->PathPart) == std::string::npos) continue;
    // With 2 stored, two matching calls see 2 and 1 and pass; the third sees 0 and fails.
    if (it->CallsLeft-- > 0) continue;
    // Copied first, since erase destroys the fault that the iterator points to.
    const int error = it->DosError;
    state.Armed.erase(it);
    FaultCounts.Armed = static_cast<int>(state.Armed.size());
    state.Fired = true;
    if (error == KillProcess) Kill_Process_Outright();
    return Note_File_Failure(step, path, Errno_For(error), error);
  }
  return DosOk;
}

}  // namespace platform
