// The door's screen operations and key reads, handed to the drivers it installed.
#include "doorkit/doorkit.h"
#include "doorkit/kit_state.h"

namespace doorkit {

void SetForeground(int colour) {
  if (OutputDriver* output = Kit().Output) output->SetForeground(colour);
}

void SetBackground(int colour) {
  if (OutputDriver* output = Kit().Output) output->SetBackground(colour);
}

void ClearScreen() {
  if (OutputDriver* output = Kit().Output) output->ClearScreen();
}

void ClearToEndOfLine() {
  if (OutputDriver* output = Kit().Output) output->ClearToEndOfLine();
}

void GoTo(int column, int row) {
  if (OutputDriver* output = Kit().Output) output->GoTo(column, row);
}

void Write(std::string_view text) {
  if (OutputDriver* output = Kit().Output) output->Write(text);
}

void WriteLine(std::string_view text) {
  if (OutputDriver* output = Kit().Output) output->WriteLine(text);
}

std::uint8_t ReadKey() {
  if (InputDriver* input = Kit().Input) return input->ReadKey();
  // Without a key reader the door could only spin; end the way a hang-up would.
  End(0);
}

platform::TextPage& LocalScreen() { return Kit().Screen; }

}  // namespace doorkit
