// The cost of drawing the picker's page near the end of a 100,000-entry list against the
// cost at its start, in both directions. Drawing a page must not walk the list, so the
// ratio stays near 1 however long the list is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "console/console.h"
#include "platform/headless_device.h"
#include "ui/file_picker.h"
#include "ui/file_picker_view.h"

namespace {

constexpr std::int32_t Entries = 100'000;

// The Manager's short view over a list built in memory.
struct Bench {
  Bench() {
    platform::Install_Screen_Device(&device);
    console::Start_Console();
    ui::Init_File_Picker();
    ui::FilePickerOptions.StartLong = false;
    for (std::int32_t i = 1; i <= Entries; ++i) {
      ui::FileEntry entry;
      entry.FullName = "F" + std::to_string(i) + ".TXT";
      entry.Size = i;
      entry.Attr = 0x20;
      view.List.Append(std::move(entry));
    }
    ui::Compute_Geometry(view);
    view.NormalBottom = view.Bottom;
  }

  platform::HeadlessDevice device;
  ui::PickerView view;
};

Bench& The_Bench() {
  static Bench bench;
  return bench;
}

void Draw_At(benchmark::State& state, bool nearEnd, bool ascending) {
  ui::PickerView& view = The_Bench().view;
  view.Ascending = ascending;
  if (nearEnd) {
    ui::Align_Last_Page(view, view.Count());
    view.Current = view.Count();
  } else {
    view.FirstShown = 1;
    view.Current = 1;
    ui::Set_Last_Shown(view);
  }
  for (auto _ : state) {
    ui::Draw_Page(view);
    benchmark::DoNotOptimize(console::VideoBase);
  }
}

void BM_PageAtStart(benchmark::State& state) { Draw_At(state, false, true); }
void BM_PageNearEnd(benchmark::State& state) { Draw_At(state, true, true); }
void BM_PageNearEndDescending(benchmark::State& state) { Draw_At(state, true, false); }
BENCHMARK(BM_PageAtStart);
BENCHMARK(BM_PageNearEnd);
BENCHMARK(BM_PageNearEndDescending);

// Keeps each benchmark's time per page so that main can print the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) Times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> Times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto& t = reporter.Times;
  if (t.count("BM_PageAtStart") != 0 && t.at("BM_PageAtStart") > 0) {
    const double start = t.at("BM_PageAtStart");
    for (const char* name : {"BM_PageNearEnd", "BM_PageNearEndDescending"}) {
      if (t.count(name) != 0) std::printf("%s / BM_PageAtStart: %.2f\n", name, t.at(name) / start);
    }
  }
  benchmark::Shutdown();
  return 0;
}
