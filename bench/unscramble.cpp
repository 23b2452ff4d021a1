// Unscrambling a picture in place against a memcpy of the same buffer, 256 KiB to 4 MiB.
// BENCH unscramble_vs_memcpy: the worst size's memcpy time over unscramble time (>= 0.8: the
// unscramble runs at nearly memory speed).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fileio/scrambled_files.h"

namespace {

void BM_unscramble(benchmark::State& state) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(state.range(0)), 0x5a);
  for (auto _ : state) {
    unscramble(buffer);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> source(static_cast<std::size_t>(state.range(0)), 0x5a);
  std::vector<std::uint8_t> target(source.size());
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), source.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_unscramble)->RangeMultiplier(4)->Range(256 << 10, 4 << 20);
BENCHMARK(BM_memcpy)->RangeMultiplier(4)->Range(256 << 10, 4 << 20);

// Keeps the time per iteration of every run, by size, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // No colours: the BENCH line after the table starts clean.
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      std::string name = run.benchmark_name();
      std::size_t slash = name.find('/');
      double perIteration = run.GetAdjustedRealTime();
      times[name.substr(slash + 1)][name.substr(0, slash)] = perIteration;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::map<std::string, double>> times;  // size -> benchmark -> time
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double worst = 1e9;
  for (const auto& [size, byName] : reporter.times) {
    auto copy = byName.find("BM_memcpy");
    auto unscrambled = byName.find("BM_unscramble");
    if (copy == byName.end() || unscrambled == byName.end() || unscrambled->second <= 0) continue;
    worst = std::min(worst, copy->second / unscrambled->second);
  }
  if (worst == 1e9) worst = 0;
  std::printf("BENCH unscramble_vs_memcpy %.3f target >=0.8\n", worst);
  benchmark::Shutdown();
  return 0;
}
