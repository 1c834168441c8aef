// The path the running program was started by, and its folder: the door keeps its files
// beside itself, so a link to it placed in a door folder makes that folder its home.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Takes the program path from argv[0]: made absolute against the current folder, or searched
// on PATH when it holds no '/'; symbolic links are not resolved. Falls back to /proc/self/exe
// when that path does not lead to the running program. On Windows the path is the one the
// system started the program from, whatever argv[0] says.
void Init_Program_Path(const char* argv0);

// The absolute program path; Init_Program_Path must have run.
const std::string& Program_Path();

// Makes Program_Path return Path, as if the program had been started from there; for tests
// on a system that does not take the path from argv[0].
void Set_Program_Path_For_Test(const std::string& path);

// The folder part of Program_Path up to and including its last separator.
std::string Program_Dir();

// The name the program was started by, without its folder (and without ".exe" on Windows),
// to begin its messages with: "givromgr". Needs no Init_Program_Path.
std::string Program_Short_Name();

// The current folder, absolute, without a trailing separator but at a root; false when the
// system cannot tell it.
bool Current_Folder(std::string& folder);

// The first executable file named Name in the folders of PATH, or "" when there is none.
// On Windows a Name without an extension is looked for as Name.exe and Name.com.
std::string Find_On_Path(std::string_view name);

// Path made absolute against the current folder, with "." parts and doubled '/' removed;
// ".." parts stay, since removing them could step out of a linked folder. On Windows the
// system's own reading: '/' becomes '\', ".." is taken off as the system does, and a drive
// without a separator ("D:x") is that drive's current folder.
std::string Absolute_Path(std::string_view path);

}  // namespace platform
