// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>

namespace test_support {

class TempFolder {
 public:
  TempFolder() : TempFolder(Default_Base()) {}
  // A folder inside Base, for a test that needs the folder above its own to stay unchanged.
  explicit TempFolder(const std::string& base) {
    const std::string prefix = base + (base.ends_with(Separator) ? "" : std::string(1, Separator)) + "givro-test-";
    // As mkdtemp makes it, where there is none: a new name, only the owner's to use.
    std::random_device random;
    std::error_code error;
    for (int attempt = 0; attempt < 100 && Path_.empty(); ++attempt) {
      std::string name = prefix;
      for (int i = 0; i < 6; ++i) name += "abcdefghijklmnopqrstuvwxyz0123456789"[random() % 36];
      if (std::filesystem::create_directory(name, error)) Path_ = name + Separator;
    }
    if (Path_.empty()) std::abort();
    std::filesystem::permissions(Path_, std::filesystem::perms::owner_all, error);
  }
  // A folder another TempFolder made and removes: this one leaves it.
  struct Existing {};
  TempFolder(Existing, std::string path) : Path_(std::move(path)), Owned_(false) {
    if (!Path_.ends_with(Separator)) Path_ += Separator;
  }
  ~TempFolder() {
    if (!Owned_) return;
    std::error_code ignored;
    std::filesystem::permissions(Path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing separator ('/', or '\' on Windows).
  const std::string& Path() const { return Path_; }
  static std::string Default_Base() {
    const char* base = std::getenv("TMPDIR");
    if (base != nullptr && *base != '\0') return base;
    std::error_code error;
    const std::string system = std::filesystem::temp_directory_path(error).string();
    return error || system.empty() ? "/tmp" : system;
  }
  std::string operator/(const std::string& name) const { return Path_ + name; }

 private:
  static constexpr char Separator = static_cast<char>(std::filesystem::path::preferred_separator);
  std::string Path_;
  bool Owned_ = true;
};

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write_File(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace test_support
