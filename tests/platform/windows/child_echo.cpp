// The child the Windows child-process tests start: "args" writes each argument it got as
// LENGTH:BYTES and a line end; "exit N" ends with N; "sleep MS" sleeps; "handle N M" writes
// "line" to inherited handle N and says whether handle M was inherited too.
// The arguments are read wide, as the runtime splits them, so that every character counts.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** wideArgv) {
  std::vector<std::string> words;
  for (int i = 0; i < argc; ++i) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wideArgv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string word(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wideArgv[i], -1, word.data(), length, nullptr, nullptr);
    word.resize(word.size() - 1);
    words.push_back(word);
  }
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  if (argc >= 2 && std::strcmp(argv[1], "args") == 0) {
    _setmode(_fileno(stdout), _O_BINARY);
    for (int i = 2; i < argc; ++i) std::printf("%zu:%s\n", std::strlen(argv[i]), argv[i]);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "exit") == 0) return std::atoi(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], "sleep") == 0) {
    Sleep(static_cast<DWORD>(std::atoi(argv[2])));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "handle") == 0) {
    HANDLE line = reinterpret_cast<HANDLE>(std::strtoull(argv[2], nullptr, 10));
    HANDLE other = reinterpret_cast<HANDLE>(std::strtoull(argv[3], nullptr, 10));
    DWORD flags = 0;
    const std::string text = GetHandleInformation(other, &flags) ? "line+other" : "line";
    DWORD written = 0;
    return WriteFile(line, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ? 0 : 3;
  }
  return 99;
}
