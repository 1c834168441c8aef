// The Manager's menu tree and the actions of its "Main" bar, About and Quit, and the loop
// that runs the menu for ever.
#pragma once

namespace manager {

// Every bar title, item, hint and action of the Manager; bar hints stay empty.
void Fill_Menu_Tree();

// The About box; one key takes it away.
void About_Box();

// Asks "Are you sure? [Y/n]". Y or Enter saves the configuration and ends the program
// with exit code 0; N or Esc returns to the menu.
void Quit_Manager();

// Menu_Bar_Select and Menu_Pull_Down in turn; only an action that ends the program
// leaves it.
[[noreturn]] void Run_Main_Loop();

}  // namespace manager
