// What the benchmark programs set up alike: Google Benchmark with interleaved repetitions, and the
// asset tree the build made.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/files.h"
#include "fileio/scrambled_files.h"

// Google Benchmark's set-up, with the repetitions of the benchmarks interleaved, so that a burst
// of other work on the machine falls on all of them alike.
inline void initializeInterleaved(int argc, char** argv) {
  static std::string interleave = "--benchmark_enable_random_interleaving=true";
  static std::vector<char*> args;
  args.assign(argv, argv + argc);
  args.insert(args.begin() + 1, interleave.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
}

// The asset tree the build made beside the benchmark programs, read through the scrambled-picture
// hook, and a writable directory of the benchmark's own (never the player's settings). False,
// with a line, when `probe` is not in the tree.
inline bool useBuiltAssets(const char* bench, const char* probe) {
  namespace fs = std::filesystem;
  const fs::path built = fs::path(eng::files::executableDir()) / "../assets";
  if (!fs::exists(built / probe)) {
    std::fprintf(stderr, "%s: no built asset tree at %s\n", bench, built.c_str());
    return false;
  }
  eng::files::setAssetRoot(built.string());
  eng::files::setWritableDir((fs::temp_directory_path() / (std::string("tk-") + bench + "-data")).string());
  installScrambledReadHook();
  return true;
}
