// The Manager's desktop: the built-in 80 x 25 page that start-up copies onto the screen and
// that everything drawn later is taken off again.
#pragma once

#include <array>

#include "platform/text_page.h"

namespace manager {

inline constexpr int DesktopRows = 25;
// A row of plain pattern that no window, box or list reaches: a terminal of 24 rows shows
// the page without it, the hint line still on its last row.
inline constexpr int SpareDesktopRow = 23;

using DesktopImage = std::array<platform::TextCell, platform::PageColumns * DesktopRows>;

// The page, row by row, 80 cells a row.
const DesktopImage& Desktop_Image();

// Copies the image onto the first 25 rows of the screen page.
void Show_Desktop();

}  // namespace manager
