// The highway soak: an hour of game time on each highway, the bot at the wheel, a fixed step of
// 1/60 s (216,000 frames). A crash is followed by the rewarded continue while the run has one
// left and by a restart after that, so the driving goes on for the whole hour. Prints the
// simulated frames per second and the object count and resident memory at the start (once the
// level has settled) and at the end: both must stay flat however long the game runs.
//
//   bench_highway                       the hour on each highway
//   CD_SOAK_SECONDS=600 bench_highway   a shorter soak (game seconds)
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/CityManager.h"
#include "Scripts/Highway/CarCrash.h"
#include "app/Autopilot.h"
#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"

namespace {

namespace fs = std::filesystem;

constexpr double kStep = 1.0 / 60.0;
constexpr unsigned long long kSeed = 7;
constexpr int kSettleFrames = 600;  // the start-up figures are taken after ten seconds of play

double SoakSeconds() {
  const char* s = std::getenv("CD_SOAK_SECONDS");
  const double v = s ? std::atof(s) : 0;
  return v > 0 ? v : 3600;
}

/// Resident memory of this process in MiB, from /proc/self/statm (its second field, in pages).
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct SoakFigures {
  long long frames = 0;
  double wallSeconds = 0;
  size_t objectsStart = 0, objectsEnd = 0, objectsFewest = 0, objectsMost = 0;
  double rssStart = 0, rssEnd = 0;
  std::vector<double> rssQuarters;  // after a quarter, a half and three quarters of the soak
  int crashes = 0, continues = 0, restarts = 0;
};

/// Plays `frames` frames of the highway with this scene index and measures them.
SoakFigures Soak(int scene, long long frames) {
  cd::GameState::ResetAll();
  cd::Log::Clear();
  const fs::path data = fs::temp_directory_path() / ("cd_bench_highway_" + std::to_string(scene));
  fs::remove_all(data);
  SoakFigures out;
  {
    GameOptions o;
    o.headless = true;
    o.dataDir = data.string();
    o.levelsDir = CD_SOURCE_DIR "/levels";
    o.seed = kSeed;
    Game game(o);
    if (!game.Ok() || !game.engine.LoadSceneNow(scene)) {
      std::fprintf(stderr, "bench_highway: cannot start scene %d: %s %s\n", scene,
                   game.Error().c_str(), game.SceneFailure().c_str());
      return out;
    }
    cd::EngineRunner& engine = game.engine;
    Autopilot bot(kSeed);
    cd::Ref<cd::GameObject> panel;  // the crash panel of the level now loaded
    cd::Ref<CarCrash> crash;        // on the chosen car
    cd::Ref<CityManager> handled;   // the level whose crash has been answered

    const auto start = std::chrono::steady_clock::now();
    for (long long f = 0; f < frames; ++f) {
      bot.Drive(engine, game.input());
      engine.Frame(kStep);
      if (!panel || !crash) {
        // A new level: look its parts up once, not every frame (they join the scene's live
        // components at the first frame after the load).
        panel = engine.FindPath("/Canvas/CrashPanel");
        CityManager* m = engine.FindComponent<CityManager>();
        crash = nullptr;
        if (m && size_t(CityManager::CarSelect) < m->Cars.size())
          if (cd::GameObject* car = m->Cars[size_t(CityManager::CarSelect)].get())
            crash = car->GetComponent<CarCrash>();
      }
      if (panel && panel->ActiveInScene() && crash && !crash->Crashed) {
        // The count-up is over: answer the crash once, as a player would.
        CityManager* m = engine.FindComponent<CityManager>();
        if (m && !(handled == m)) {
          handled = m;
          ++out.crashes;
          if (CityManager::RewardedAdCounter < 2) {
            m->ContinueLevel();
            ++out.continues;
          } else {
            m->RestartScene();
            ++out.restarts;
          }
        }
      }
      if (f + 1 == kSettleFrames) {
        out.objectsStart = out.objectsFewest = engine.ObjectCount();
        out.rssStart = ResidentMiB();
      }
      if ((f + 1) % (frames / 4) == 0 && f + 1 < frames) out.rssQuarters.push_back(ResidentMiB());
      if (f + 1 >= kSettleFrames && engine.time.levelTime > 1) {  // not in the middle of a load
        // The plate road's count rises and falls by a plate or two as plates come and go.
        out.objectsMost = std::max(out.objectsMost, engine.ObjectCount());
        out.objectsFewest = std::min(out.objectsFewest, engine.ObjectCount());
      }
    }
    out.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.frames = frames;
    out.objectsEnd = engine.ObjectCount();
    out.rssEnd = ResidentMiB();
  }
  fs::remove_all(data);
  return out;
}

void HighwaySoak(benchmark::State& state, int scene, const char* name) {
  const long long frames = (long long)(SoakSeconds() / kStep + 0.5);
  SoakFigures r;
  for (auto _ : state) {
    r = Soak(scene, frames);
    state.SetIterationTime(r.wallSeconds);
  }
  const double fps = r.wallSeconds > 0 ? double(r.frames) / r.wallSeconds : 0;
  state.counters["sim_fps"] = fps;
  state.counters["objects_start"] = double(r.objectsStart);
  state.counters["objects_end"] = double(r.objectsEnd);
  state.counters["rss_start_MiB"] = r.rssStart;
  state.counters["rss_end_MiB"] = r.rssEnd;
  state.counters["crashes"] = r.crashes;
  std::string quarters;
  for (double q : r.rssQuarters) {
    char b[32];
    std::snprintf(b, sizeof b, "%s%.1f", quarters.empty() ? "" : ", ", q);
    quarters += b;
  }
  std::printf(
      "%s: %lld frames (%.0f s of game time) in %.2f s: %.0f simulated frames/s; objects %zu at "
      "the start, %zu at the end, %zu to %zu on the way; resident memory %.1f MiB at the start, "
      "%.1f MiB at the end (%s on the way); %d crashes (%d continues, %d restarts)\n",
      name, r.frames, double(r.frames) * kStep, r.wallSeconds, fps, r.objectsStart, r.objectsEnd,
      r.objectsFewest, r.objectsMost, r.rssStart, r.rssEnd, quarters.c_str(), r.crashes,
      r.continues, r.restarts);
  std::fflush(stdout);
}

BENCHMARK_CAPTURE(HighwaySoak, plate_highway, 2, "plate highway")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(HighwaySoak, pooled_highway, 3, "pooled highway")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
