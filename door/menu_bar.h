// The door's one-row menu bar on row 23.
#pragma once

namespace door {

enum MenuChoice { MenuDownload = 1, MenuTagUntag = 2, MenuFilesInfo = 3, MenuExit = 4 };

// Runs the bar from "Download" until Enter; the chosen item, 1 to 4.
int RunMenuBar();

}  // namespace door
