// A fresh folder for one test, removed with everything in it when the test ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace test_support {

class TempFolder {
 public:
  TempFolder() : TempFolder(Default_Base()) {}
  // A folder inside Base, for a test that needs the folder above its own to stay unchanged.
  explicit TempFolder(const std::string& base) {
#ifdef _WIN32
    // No mkdtemp: a random name, made only when it was free.
    std::random_device random;
    for (int attempt = 0; Path_.empty(); ++attempt) {
      if (attempt == 100) std::abort();
      const std::string folder = base + (base.ends_with('\\') ? "" : "\\") + "givro-test-" + std::to_string(random());
      if (std::filesystem::create_directory(folder)) Path_ = folder + "\\";
    }
#else
    std::string pattern = base + (base.ends_with('/') ? "" : "/") + "givro-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    Path_ = pattern + "/";
#endif
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::permissions(Path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(Path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing '/' ('\\' on Windows).
  const std::string& Path() const { return Path_; }
  static std::string Default_Base() {
#ifdef _WIN32
    std::string base = std::filesystem::temp_directory_path().string();
    while (base.ends_with('\\')) base.pop_back();
    return base;
#else
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
#endif
  }
  std::string operator/(const std::string& name) const { return Path_ + name; }

 private:
  std::string Path_;
};

inline std::string Read_File(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void Write_File(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace test_support
