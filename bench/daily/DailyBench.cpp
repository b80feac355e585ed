// The daily road's cost per frame: its frame tick on the real pooled highway, recording the
// car's pose ten times a second and moving the ghost of a two-hour best run with its gap label,
// for an hour of frames at 1/60 s. It must stay under 5 µs per frame. Also the packing of a
// twenty-minute run, which happens once, when a run ends as the day's best.
//
//   bench_daily
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "Scripts/Highway/Daily/DailyRoad.h"
#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/GameState.h"
#include "platform/storage/DailyRuns.h"
#include "platform/storage/RunTrack.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kDay = "2026-12-24";
constexpr int kPooledHighway = 3;

std::vector<cd::PoseSample> LongRun(int samples) {
  std::vector<cd::PoseSample> t;
  t.reserve(size_t(samples));
  float z = 4;
  for (int i = 0; i < samples; ++i) {
    z += 3.0f;
    t.push_back({-3.5f + std::sin(float(i) * 0.01f), 0.3f, z, std::cos(float(i) * 0.01f), 108});
  }
  return t;
}

void BM_DailyRoadFrameTick(benchmark::State& state) {
  cd::GameState::ResetAll();
  const fs::path data = fs::temp_directory_path() / "cd_bench_daily";
  fs::remove_all(data);
  {
    GameOptions o;
    o.headless = true;
    o.dataDir = data.string();
    o.levelsDir = CD_SOURCE_DIR "/levels";
    Game game(o);
    game.dailyRuns().Keep(kDay, {21600, LongRun(2 * 3600 * 10)});
    DailyRoad::Day = kDay;
    if (!game.engine.LoadSceneNow(kPooledHighway)) {
      state.SkipWithError("cannot load the pooled highway");
      return;
    }
    for (int f = 0; f < 120; ++f) game.engine.Frame(1.0 / 60.0);
    DailyRoad* daily = game.engine.FindComponent<DailyRoad>();
    if (!daily || !daily->ghost) {
      state.SkipWithError("no daily road with a ghost");
      return;
    }
    for (auto _ : state) {
      daily->OnFrameTick();
      benchmark::DoNotOptimize(daily->gapShown.data());
    }
    state.counters["samples"] = double(daily->track.size());
    state.counters["gap"] = daily->track.back().z;
  }
  fs::remove_all(data);
  DailyRoad::Day.clear();
}
BENCHMARK(BM_DailyRoadFrameTick)->Iterations(216000)->Unit(benchmark::kMicrosecond);

void BM_PackTwentyMinuteRun(benchmark::State& state) {
  const std::vector<cd::PoseSample> run = LongRun(20 * 60 * 10);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string packed = cd::PackTrack(run);
    bytes = packed.size();
    benchmark::DoNotOptimize(packed.data());
  }
  state.counters["packedKiB"] = double(bytes) / 1024;
  state.counters["rawKiB"] = double(run.size() * sizeof(cd::PoseSample)) / 1024;
}
BENCHMARK(BM_PackTwentyMinuteRun)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
