// givro, the door: the terminal layer goes into the kit, then the call runs.
#include <optional>
#include <string_view>

#include "door/door_main.h"
#include "door/terminal/key_reader.h"
#include "door/terminal/markup_driver.h"
#include "doorkit/doorkit.h"

namespace {

// The markup driver speaks the caller's terminal language, which is known only once the
// kit has read the drop file; the kit writes nothing before that, so the driver is made at
// the first output.
class CallerOutput : public doorkit::OutputDriver {
 public:
  void Write(std::string_view text) override { Driver().Write(text); }
  void WriteLine(std::string_view text) override { Driver().WriteLine(text); }
  void SetForeground(int colour) override { Driver().SetForeground(colour); }
  void SetBackground(int colour) override { Driver().SetBackground(colour); }
  void GoTo(int column, int row) override { Driver().GoTo(column, row); }
  void ClearScreen() override { Driver().ClearScreen(); }
  void ClearToEndOfLine() override { Driver().ClearToEndOfLine(); }
  std::uint8_t Attribute() const override { return Driver_ ? Driver_->Attribute() : 7; }
  void RestoreAttribute(std::uint8_t attribute) override { Driver().RestoreAttribute(attribute); }

 private:
  door::MarkupDriver& Driver() {
    if (!Driver_) {
      std::function<void(std::string_view)> send;
      if (!doorkit::IsLocalCall()) send = [](std::string_view bytes) { doorkit::SendToCaller(bytes); };
      Driver_.emplace(doorkit::LocalScreen(), doorkit::Caller().Terminal, std::move(send));
      Driver_->SetAfterChunk([] { doorkit::Watch(); });
    }
    return *Driver_;
  }

  std::optional<door::MarkupDriver> Driver_;
};

class KitKeySources : public door::KeySources {
 public:
  bool LocalKey(platform::BiosKey& key) override { return doorkit::ReadLocalKey(key); }
  int CallerByte(int timeoutMs) override { return doorkit::ReadCallerByte(timeoutMs); }
  void Watch() override { doorkit::Watch(); }
};

}  // namespace

int main(int argc, char** argv) {
  static CallerOutput output;
  static KitKeySources sources;
  static door::KeyReader keys(sources);
  doorkit::InstallDrivers(output, keys);
  door::RunDoor(argc, argv);
}
