/*
 * Keeps whole-page copies in SaveStack, whose Depth names the next free slot. Push_Screen fills
 * that slot in memory or in a file and raises Depth only afterwards; Pop_Screen lowers Depth first
 * and takes the page from where InFile says it went. Failures end the program, so a flow that gets
 * control back from a push has its page saved.
 */
#include "ui/save_stack.h"

#include <algorithm>

#include "console/video.h"
#include "platform/fatal_stop.h"
#include "platform/free_memory.h"
#include "platform/private_folder.h"
#include "platform/record_file.h"
#include "ui/boxes.h"
#include "ui/framework.h"
#include "ui/screen.h"

namespace ui {

SaveStackRecord SaveStack;

namespace {

// Sites of the fatal I/O stops of the temporary screen files.
constexpr std::uint16_t SiteSaveWrite = 0x51;
constexpr std::uint16_t SiteSaveClose = 0x52;
constexpr std::uint16_t SiteRestoreRead = 0x53;
constexpr std::uint16_t SiteRestoreClose = 0x54;

constexpr std::size_t SaveCells = SaveBytes / 2;

constexpr const char* OverflowText = "Screen save stack overflow";
constexpr const char* WriteText = "Cannot open temporary file for writing";
constexpr const char* ReadText = "Cannot open temporary file for reading";

// The box that saves no screen is used because the stack itself has just failed.
[[noreturn]] void Stack_Failure(const char* text) {
  Error_Box_Without_Save(text);
  End_Program(10, text);
}

// A page of more than 25 rows is saved only down to row 25: 50 rows have 4000 cells, of which 2000
// are kept.
std::size_t Page_Cells() {
  const platform::TextPage& page = console::Screen_Page();
  return std::min(SaveCells, static_cast<std::size_t>(page.Rows()) * platform::PageColumns);
}

}  // namespace

std::string Private_Save_Folder() { return platform::Private_Temp_Folder("givromgr"); }

std::string Save_File_Name(int slot) {
  std::string folder = Program_Dir();
  if (!platform::Folder_Writable(folder)) folder = Private_Save_Folder();
  if (folder.empty()) return {};
  return folder + "SAV" + Num_Str(slot) + ".TMP";
}

void Push_Screen() {
  if (SaveStack.Depth >= SaveSlotCount) Stack_Failure(OverflowText);

  SaveSlot& slot = SaveStack.Slots[SaveStack.Depth];
  const platform::TextCell* cells = console::Screen_Page().Cells();
  const std::size_t count = Page_Cells();

  // With the start limit of 10, slots 1 to 10 may stay in memory and slot 11 is the first that
  // must use a file.
  if (platform::Largest_Free_Block() >= SaveMemoryNeeded && SaveStack.Depth <= SaveStack.MemoryLimit) {
    slot.Screen = std::make_unique<std::vector<platform::TextCell>>(cells, cells + count);
    slot.InFile = false;
    ++SaveStack.Depth;
    return;
  }

  slot.Screen.reset();
  slot.InFile = true;
  slot.FileName = Save_File_Name(SaveStack.Depth);
  platform::RecordFile file(SaveBytes);
  if (slot.FileName.empty() || file.Create(slot.FileName) != 0) Stack_Failure(WriteText);
  // Zero-filled to the full record size, so a page of fewer rows still writes 4000 bytes.
  std::vector<std::uint8_t> bytes(SaveBytes, 0);
  for (std::size_t i = 0; i < count; ++i) {
    bytes[2 * i] = cells[i].Char;
    bytes[2 * i + 1] = cells[i].Attr;
  }
  platform::Fatal_If(file.Write(bytes), SiteSaveWrite);
  platform::Fatal_If(file.Close(), SiteSaveClose);
  ++SaveStack.Depth;
}

void Pop_Screen() {
  if (SaveStack.Depth <= 1) return;
  --SaveStack.Depth;
  SaveSlot& slot = SaveStack.Slots[SaveStack.Depth];
  platform::TextCell* cells = console::Screen_Page().Cells();
  const std::size_t count = Page_Cells();

  if (slot.InFile) {
    platform::RecordFile file(SaveBytes);
    if (file.Open(slot.FileName) != 0) Stack_Failure(ReadText);
    std::vector<std::uint8_t> bytes(SaveBytes, 0);
    platform::Fatal_If(file.Read(bytes), SiteRestoreRead);
    platform::Fatal_If(file.Close(), SiteRestoreClose);
    for (std::size_t i = 0; i < count; ++i) cells[i] = {bytes[2 * i], bytes[2 * i + 1]};
    slot.InFile = false;
    return;
  }

  if (slot.Screen) {
    // The page may have a different row count than at the push, so only cells present in both are
    // copied.
    std::copy_n(slot.Screen->begin(), std::min(count, slot.Screen->size()), cells);
    slot.Screen.reset();
  }
}

void Reset_Save_Stack() { SaveStack = SaveStackRecord{}; }

}  // namespace ui
