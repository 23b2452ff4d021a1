// Unscrambling a picture in place against the plainest fast way to do the same byte work: one loop
// subtracting the offset from every byte, in place, vectorised by the compiler (the loop asks for
// -O3 and vectorisation itself, whatever the build type). Two sizes: 256 KiB stays in the
// core's cache, 64 MiB is twice the last-level cache, so that run is memory bound.
// BENCH unscramble_vs_plain_loop_cache: the plain loop's time over unscramble's at 256 KiB (>= 0.9:
//   the unscrambler is as fast as the compiler's own vector loop).
// BENCH unscramble_vs_plain_loop_64mib: the same at 64 MiB (>= 0.9: both run at memory speed; a shared
//   machine's memory traffic moves either by several per cent).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench_setup.h"
#include "fastest_times.h"
#include "fileio/scrambled_files.h"

namespace {

constexpr std::int64_t kInCache = 256 << 10, kInMemory = 64 << 20;

// The baseline: the byte loop anyone would write, vectorised by the compiler.
__attribute__((noinline, optimize("O3", "tree-vectorize"))) void plainLoop(std::span<std::uint8_t> bytes,
                                                                           std::uint8_t offset) {
  for (auto& b : bytes) b = static_cast<std::uint8_t>(b - offset);
}

std::vector<std::uint8_t> bufferOf(std::int64_t size) {
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i * 31);
  return buffer;
}

void BM_unscramble(benchmark::State& state) {
  std::vector<std::uint8_t> buffer = bufferOf(state.range(0));
  for (auto _ : state) {
    unscramble(buffer);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_plain_loop(benchmark::State& state) {
  std::vector<std::uint8_t> buffer = bufferOf(state.range(0));
  for (auto _ : state) {
    plainLoop(buffer, kScrambleOffset);
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_unscramble)->Arg(kInCache)->Arg(kInMemory)->Repetitions(9);
BENCHMARK(BM_plain_loop)->Arg(kInCache)->Arg(kInMemory)->Repetitions(9);

// The fastest time per iteration, by size and benchmark.
class SizeTimes : public FastestTimes {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string name = run.benchmark_name();
      const std::size_t slash = name.find('/');
      const std::string size = name.substr(slash + 1, name.find('/', slash + 1) - slash - 1);
      auto [it, added] = bySize[size].try_emplace(run.run_name.function_name, run.GetAdjustedRealTime());
      if (!added && run.GetAdjustedRealTime() < it->second) it->second = run.GetAdjustedRealTime();
    }
    FastestTimes::ReportRuns(runs);
  }
  double ratio(std::int64_t size) {
    auto& t = bySize[std::to_string(size)];
    return t["BM_unscramble"] > 0 ? t["BM_plain_loop"] / t["BM_unscramble"] : 0;
  }
  std::map<std::string, std::map<std::string, double>> bySize;
};

}  // namespace

int main(int argc, char** argv) {
  initializeInterleaved(argc, argv);
  SizeTimes reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("BENCH unscramble_vs_plain_loop_cache %.3f target >=0.9 (256 KiB in place)\n", reporter.ratio(kInCache));
  std::printf("BENCH unscramble_vs_plain_loop_64mib %.3f target >=0.9 (64 MiB in place)\n", reporter.ratio(kInMemory));
  benchmark::Shutdown();
  return 0;
}
