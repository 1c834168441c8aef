// The host's drop files: finding one, and reading the four formats from their bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "doorkit/doorkit.h"

namespace doorkit {

enum class DropFormat { Door32Sys, DoorSys, DorInfo, ExitInfo };

// What a drop file tells the kit about the call.
struct DropFileData {
  DropFileData() { Caller.Node = 0; }
  CallerInfo Caller;  // Caller.Node is 0 when the file gives no node
  bool Local = false;  // speed 0 or COM0: the sysop at this terminal
  int CommType = -1;   // DOOR32.SYS only: 0 local, 1 serial, 2 socket
  int Descriptor = -1; // DOOR32.SYS only: the inherited line
};

// Each takes the file's whole contents; nullopt when the file is too short to hold the
// fields the format puts there.
std::optional<DropFileData> ParseDoor32Sys(std::string_view bytes);
std::optional<DropFileData> ParseDoorSys(std::string_view bytes);
std::optional<DropFileData> ParseDorInfo(std::string_view bytes);
std::optional<DropFileData> ParseExitInfo(std::string_view bytes);
std::optional<DropFileData> ParseDropFile(DropFormat format, std::string_view bytes);

// The format a file name stands for, ignoring letter case; DORINFO<n>.DEF gives its node
// (1 to 35) in dorInfoNode.
std::optional<DropFormat> FormatOfName(std::string_view fileName, int* dorInfoNode = nullptr);

struct DropFileLocation {
  std::string Path;
  DropFormat Format = DropFormat::Door32Sys;
  int DorInfoNode = 0;  // the n of DORINFO<n>.DEF
};

// The drop file in Folder, by the hosts' order of preference; environmentNode (0: none)
// chooses among several DORINFO<n>.DEF.
std::optional<DropFileLocation> FindDropFile(const std::string& folder, int environmentNode);

// The node from SBBSNNUM, else TASK; 0 when neither holds a number from 1 to 255.
int EnvironmentNode();

// Reads the drop file named by Argument (a file, a folder, or empty for the current one).
// On failure Error holds the one-line reason for standard error.
struct DropFileResult {
  std::optional<DropFileData> Data;
  std::string Error;
};
DropFileResult ReadDropFile(const std::string& argument);

}  // namespace doorkit
