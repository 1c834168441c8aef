// Modal boxes every Manager flow uses: a red message box and a red error box that wait for
// any key, and a yes/no question in the caller's colours. Each saves the screen before it
// draws and restores it before it returns.
#pragma once

#include <cstdint>
#include <string_view>

namespace ui {

void Message_Box(std::string_view text);
// The message box with a title on its top line, placed as Open_Window places it; a title
// too long for the line keeps its end.
void Message_Box(std::string_view text, std::string_view title);
void Error_Box(std::string_view text);
// The error box drawn without a save of its own: the save stack's failures use it, since
// the stack cannot take another save then.
void Error_Box_Without_Save(std::string_view text);

// Waits until Y or N (either case) is pressed; true for Y.
bool Ask_Yes_No(std::string_view prompt, std::string_view title, std::uint8_t frameFg,
                std::uint8_t frameBg, std::uint8_t fillFg, std::uint8_t fillBg);

// Code page 437 upper case: a-z and the eight accented letters with capitals.
std::uint8_t Up_Case_437(std::uint8_t ch);

}  // namespace ui
