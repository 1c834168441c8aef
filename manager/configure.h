// The "Configure" bar: the two path pickers and the colour chooser that serves the four
// colour items, all changing the configuration in memory only.
#pragma once

namespace manager {

void Configure_Ansi_Path();
void Configure_Dsz_Path();
// Tells the colour items apart by the remembered item of the "Configure" bar.
void Configure_Color();

}  // namespace manager
