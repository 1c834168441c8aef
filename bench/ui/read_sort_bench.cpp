// Reading and sorting a large folder as the picker does, against `ls -f | sort` over the
// same folder. Folders of 10,000 and 100,000 files (varied names, extensions, sizes and
// times) are built once and removed at the end; the last table gives each figure as a ratio
// of ours to ls-and-sort, so it reads the same on a fast machine and a slow one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "ui/file_list.h"

namespace {

constexpr int Sizes[] = {10'000, 100'000};

std::string Root;
std::map<int, std::string> Folders;  // file count -> folder, ending in '/'

std::string Folder_Of(const benchmark::State& state) { return Folders.at(static_cast<int>(state.range(0))); }

// Names of a folder a sysop might keep: words and numbers, mixed case, many extensions, a few
// dot-files and sub-folders. Sizes are set by truncating, so the files take no room.
void Build_Folder(const std::string& folder, int files) {
  static const char* const Words[] = {"readme", "DSZ",   "welcome", "logo", "Setup",  "file_id",
                                      "NEWS",   "bbs",   "door",    "menu", "archive", "x"};
  static const char* const Exts[] = {".txt", ".TXT", ".zip", ".ZIP", ".ans", ".ANS", ".doc",
                                     ".exe", ".tar.gz", "", ".c", ".json", ".jpeg", ".7z"};
  std::mt19937 random(static_cast<unsigned>(files));
  std::filesystem::create_directories(folder);
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) std::abort();
  for (int i = 0; i < files; ++i) {
    std::string name = i % 500 == 7 ? "." : "";
    name += Words[random() % std::size(Words)];
    name += std::to_string(random() % 1'000'000);
    name += "_" + std::to_string(i);
    if (i % 200 == 3) {
      if (mkdirat(fd, name.c_str(), 0755) != 0) std::abort();
      continue;
    }
    name += Exts[random() % std::size(Exts)];
    const int file = openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0 || ftruncate(file, static_cast<off_t>(random() % 5'000'000)) != 0) std::abort();
    const time_t when = 500'000'000 + static_cast<time_t>(random() % 1'400'000'000);
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    futimens(file, times);
    close(file);
  }
  close(fd);
}

ui::FileList Read(const std::string& folder, std::string_view mask = "*.*") {
  ui::FileList list;
  bool outOfMemory = false;
  ui::Read_Passes(list, folder, mask, 0x31, true, outOfMemory, {});
  return list;
}

void BM_LsSort(benchmark::State& state) {
  const std::string command = "LC_ALL=C ls -f '" + Folder_Of(state) + "' | LC_ALL=C sort";
  std::vector<char> buffer(1 << 16);
  std::size_t lines = 0;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
      state.SkipWithError("popen failed");
      return;
    }
    lines = 0;
    for (std::size_t got; (got = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      for (std::size_t i = 0; i < got; ++i) lines += buffer[i] == '\n';
    pclose(pipe);
  }
  state.counters["entries"] = static_cast<double>(lines);
}

void BM_Read(benchmark::State& state) {
  const std::string folder = Folder_Of(state);
  std::int32_t count = 0;
  for (auto _ : state) count = Read(folder).Count();
  state.counters["entries"] = count;
}

void BM_ReadNarrowMask(benchmark::State& state) {
  const std::string folder = Folder_Of(state);
  std::int32_t count = 0;
  for (auto _ : state) count = Read(folder, "welcome*.ANS").Count();
  state.counters["entries"] = count;
}

void BM_ReadAndSort(benchmark::State& state, std::uint8_t order) {
  const std::string folder = Folder_Of(state);
  for (auto _ : state) {
    ui::FileList list = Read(folder);
    list.Sort(order);
    benchmark::DoNotOptimize(list.Entry_At(1, true));
  }
}

// The sort alone, from the reading order, as the picker's sort keys start it.
void BM_SortOnly(benchmark::State& state, std::uint8_t order) {
  const ui::FileList read = Read(Folder_Of(state));
  for (auto _ : state) {
    state.PauseTiming();
    ui::FileList list = read;
    state.ResumeTiming();
    list.Sort(order);
    benchmark::DoNotOptimize(list.Entry_At(1, true));
  }
}

const struct {
  const char* label;
  std::uint8_t order;
} Orders[] = {{"Name", ui::SortName}, {"Ext", ui::SortExt}, {"Size", ui::SortSize}, {"Time", ui::SortTime}};

void Register_All() {
  auto each = [](benchmark::internal::Benchmark* b) {
    for (const int n : Sizes) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->MinTime(1.0);
  };
  each(benchmark::RegisterBenchmark("LsSort", BM_LsSort));
  each(benchmark::RegisterBenchmark("Read", BM_Read));
  each(benchmark::RegisterBenchmark("ReadNarrowMask", BM_ReadNarrowMask));
  for (const auto& o : Orders) {
    const std::uint8_t order = o.order;
    each(benchmark::RegisterBenchmark((std::string("ReadAndSort") + o.label).c_str(),
                                      [order](benchmark::State& s) { BM_ReadAndSort(s, order); }));
    each(benchmark::RegisterBenchmark((std::string("SortOnly") + o.label).c_str(),
                                      [order](benchmark::State& s) { BM_SortOnly(s, order); }));
  }
}

// Keeps the time of every run by benchmark and file count for the table of ratios.
using TimeTable = std::map<std::pair<std::string, int>, double>;

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        Times[{run.run_name.function_name, std::atoi(run.run_name.args.c_str())}] = run.GetAdjustedRealTime();
  }
  TimeTable Times;
};

void Print_Ratios(const TimeTable& times) {
  std::printf("\n%-22s %8s %12s %12s %8s\n", "ours / ls -f | sort", "files", "ours ms", "ls-sort ms", "ratio");
  for (const int n : Sizes) {
    const auto base = times.find({"LsSort", n});
    if (base == times.end()) continue;
    for (const auto& [key, ms] : times)
      if (key.second == n && key.first != "LsSort")
        std::printf("%-22s %8d %12.2f %12.2f %8.2f\n", key.first.c_str(), n, ms, base->second, ms / base->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/givro-bench-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  Root = pattern;
  for (const int n : Sizes) {
    Folders[n] = Root + "/files" + std::to_string(n) + "/";
    Build_Folder(Folders[n], n);
  }
  sync();  // no write-back of the new files during the runs
  for (const int n : Sizes) Read(Folders[n]);  // the same warm caches for every contender

  benchmark::Initialize(&argc, argv);
  Register_All();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  Print_Ratios(reporter.Times);

  std::error_code ignored;
  std::filesystem::remove_all(Root, ignored);
  return 0;
}
