// The stack of saved screens. A flow pushes the whole page before it draws a window and
// pops it when done, strictly last in, first out. The first saves are kept in memory, later
// ones (or all of them when memory is short) in SAV<n>.TMP files.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text_page.h"

namespace ui {

inline constexpr int SaveSlotCount = 50;
// Bytes of one saved page: character and attribute of every cell of 80 x 25.
inline constexpr std::size_t SaveBytes = 4000;
// Below this much free memory a save goes to a file.
inline constexpr std::size_t SaveMemoryNeeded = 10000;

struct SaveSlot {
  bool InFile = false;
  std::unique_ptr<std::vector<platform::TextCell>> Screen;  // when in memory
  std::string FileName;                                     // when in a file
};

struct SaveStackRecord {
  std::uint8_t Depth = 1;  // the next free slot; 1 when empty, full at 50
  std::array<SaveSlot, SaveSlotCount + 1> Slots;  // numbered 1..50; [0] is unused
  std::uint8_t MemoryLimit = 10;  // the highest slot that may keep its page in memory
};

extern SaveStackRecord SaveStack;

// Saves the whole page into the next slot. A full stack or a temporary file that cannot be
// created shows its error box and ends the program with exit code 10.
void Push_Screen();
// Restores the page of the last slot and frees the slot; nothing with an empty stack.
void Pop_Screen();

// Where slot K's file goes: the program folder when it is writable, otherwise the private
// folder below, then "SAV" K ".TMP". "" when neither folder can be used.
std::string Save_File_Name(int slot);
// The folder of screen files when the program folder is read-only: platform's private
// temporary folder of "givromgr" ($TMPDIR/givromgr-<uid>/ on POSIX), with a trailing
// separator, made when missing; "" when it cannot be used.
std::string Private_Save_Folder();

// Empties the stack (releasing memory slots; files stay on disk); for start-up and tests.
void Reset_Save_Stack();

}  // namespace ui
