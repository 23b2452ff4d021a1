// The benchmarks' reporter: the console table (plain, without colours, so each BENCH line printed
// after it starts its own line) plus the fastest real time per iteration of each benchmark
// function, over its repetitions. The machine may be shared, and other work only ever adds time.
#pragma once
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

class FastestTimes : public benchmark::ConsoleReporter {
 public:
  FastestTimes() : ConsoleReporter(OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      const std::string& name = run.run_name.function_name;
      const double t = run.GetAdjustedRealTime();
      auto [it, added] = times.try_emplace(name, t);
      if (!added && t < it->second) it->second = t;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // By function name, e.g. times["BM_bare_parse"], in the unit the benchmark reports.
  std::map<std::string, double> times;
};
