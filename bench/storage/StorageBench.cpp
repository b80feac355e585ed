// What the stored settings cost a frame: setting values in memory and the commit at its end.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/storage/StoredSettings.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchDir(const char* name) {
  fs::path d = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
  fs::remove_all(d);
  return d;
}

// A frame that stores 10 values (memory + commit).
void BM_FrameStoring10Values(benchmark::State& state) {
  const fs::path dir = BenchDir("cd-bench-storage");
  {
    auto s = cd::StoredSettings::Open(dir.string());
    std::string keys[10];
    for (int i = 0; i < 10; ++i) keys[i] = "key " + std::to_string(i);
    int32_t v = 0;
    for (auto _ : state) {
      ++v;
      for (const std::string& k : keys) s->SetInt(k, v);
      s->Commit();
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FrameStoring10Values)->Unit(benchmark::kMicrosecond);

// The common frame: a few reads and a commit with nothing to write.
void BM_FrameWithoutChanges(benchmark::State& state) {
  const fs::path dir = BenchDir("cd-bench-storage-idle");
  {
    auto s = cd::StoredSettings::Open(dir.string());
    s->SetInt("coins", 5);
    s->Commit();
    for (auto _ : state) {
      benchmark::DoNotOptimize(s->GetInt("coins"));
      s->Commit();
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_FrameWithoutChanges)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
