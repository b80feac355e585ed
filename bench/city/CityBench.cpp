// What the open city costs.
//
//   BM_CitySoak    half an hour of game time in a gang zone at a fixed step of 1/60 s (108,000
//                  frames): the player out of the car and standing, shooting each new gang member
//                  once so that it shoots back or runs; the zone respawns every minute and every
//                  gang member leaves after its life time. Prints the simulated frames per
//                  second, and the object count and resident memory at the start (after ten
//                  seconds) and at the end: both must stay flat.
//   BM_CityFrame   one headless frame of the city: physics, scripts, 30 gang members, the
//                  walking player and one car (target under 1 ms on one core).
//   BM_CityRender  the city drawn at 1280x720 with soft shadows, from the car at the start:
//                  frame time and the process's peak memory (target under 150 MB). Needs a
//                  display: SDL_VIDEODRIVER=offscreen, or xvfb-run.
//
//   CD_SOAK_SECONDS=300 bench_city     a shorter soak (game seconds)
//   CD_BENCH_TRACE=1 bench_city        the soak also prints the player's place and the gang every
//                                      10 s, and the debug log at its end
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Scripts/AI Character control/AICharacter.h"
#include "Scripts/AI Character control/DestroyAIChar.h"
#include "Scripts/CityManager.h"
#include "Scripts/OnFoot/TPScontrol.h"
#include "app/Game.h"
#include "platform/character/EnterExitSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Renderer.h"
#include "platform/vehicle/VehicleController.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCity = 4;
constexpr double kStep = 1.0 / 60.0;
constexpr int kSettleFrames = 600;

double SoakSeconds() {
  const char* s = std::getenv("CD_SOAK_SECONDS");
  const double v = s ? std::atof(s) : 0;
  return v > 0 ? v : 1800;
}

/// Resident memory of this process in MiB (/proc/self/statm, second field, in pages).
double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

/// The most memory this process has held so far, in MiB (VmHWM of /proc/self/status).
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

/// The game with the city loaded, the way the runner starts it.
struct CityRun {
  explicit CityRun(unsigned long long seed, const std::string& tag) {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    data = fs::temp_directory_path() / ("cd_bench_city_" + tag);
    fs::remove_all(data);
    GameOptions o;
    o.headless = true;
    o.dataDir = data.string();
    o.levelsDir = CD_SOURCE_DIR "/levels";
    o.seed = seed;
    game = std::make_unique<Game>(o);
    ok = game->Ok() && game->engine.LoadSceneNow(kCity);
    if (!ok)
      std::fprintf(stderr, "bench_city: cannot start the city: %s %s\n", game->Error().c_str(),
                   game->SceneFailure().c_str());
  }
  ~CityRun() {
    game.reset();
    cd::GameState::ResetAll();
    fs::remove_all(data);
  }
  cd::EngineRunner& engine() { return game->engine; }
  cd::Input& input() { return game->input(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine().Frame(kStep);
  }
  cd::GameObject* Player() { return engine().FindPath("/OnFootPlayer"); }
  /// Out of the car (it stands at the start) with the leave-the-car key.
  bool GetOut() {
    Frames(60);
    input().SetAxis("ExitCar", 1);
    Frames(1);
    input().SetAxis("ExitCar", 0);
    Frames(1);
    cd::GameObject* p = Player();
    return p && p->ActiveInScene();
  }
  /// Up the street on the move stick into the first gang zone.
  bool WalkIntoTheZone() {
    input().SetAxis("Vertical", 1);
    for (int i = 0; i < 900 && !cd::Log::Has(cd::LogLevel::Info, "Person Spawn"); ++i) Frames(1);
    Frames(60);  // a few steps further in, off the zone's edge
    input().SetAxis("Vertical", 0);
    Frames(1);
    return cd::Log::Has(cd::LogLevel::Info, "Person Spawn");
  }
  std::unique_ptr<Game> game;
  fs::path data;
  bool ok = false;
};

/// A player's thumb and finger: turns toward the nearest gang member nobody has hurt yet, or one
/// that runs (a runner would shove the player out of the zone), and taps SHOOT when it is in
/// line, at most every 0.4 s. Those that shoot back are left standing.
struct Marksman {
  double cooldown = 0;
  void Step(CityRun& run) {
    cd::GameObject* p = run.Player();
    if (!p) return;
    std::vector<AICharacter*> gang;
    run.engine().FindComponents(gang);
    AICharacter* best = nullptr;
    float bestDistance = 30;
    for (AICharacter* g : gang) {
      const float d = glm::length(g->gameObject().Position() - p->Position());
      const bool wanted = g->health == 50 || (g->ShootMode == 2 && g->health > 0);
      if (wanted && d < bestDistance) {
        bestDistance = d;
        best = g;
      }
    }
    cooldown -= kStep;
    if (!best) {
      run.input().SetAxis("LookX", 0);
      return;
    }
    const cd::Vec3 f = p->Forward(), d = best->gameObject().Position() - p->Position();
    float err = (std::atan2(d.x, d.z) - std::atan2(f.x, f.z)) * 57.29578f;
    while (err > 180) err -= 360;
    while (err < -180) err += 360;
    run.input().SetAxis("LookX", std::clamp(err / 6.0f, -1.0f, 1.0f));
    if (std::abs(err) < 0.5f && cooldown <= 0) {
      run.input().SetAxis("Shoot", 1);  // the hotkey of the SHOOT button
      cooldown = 0.4;
    } else {
      run.input().SetAxis("Shoot", 0);
    }
  }
};

// First, so that the peak memory it prints is the drawing city's own.
void BM_CityRender(benchmark::State& state) {
  CityRun run(3, "render");
  const double headless = ResidentMiB();  // the game with the city loaded, before any drawing
  if (!run.ok || !run.game->OpenDisplay(/*hidden=*/true, 1280, 720)) {
    state.SkipWithError("no OpenGL display (SDL_VIDEODRIVER=offscreen or xvfb-run)");
    return;
  }
  CityManager::ShadowSelect = 0;  // soft shadows, as the menu's default
  cd::EngineRunner& engine = run.engine();
  run.Frames(30);  // the level starts, the car is seated, still objects join their batches
  run.input().SetAxis("Throttle", 0.5f);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) engine.Frame(kStep);
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const cd::RenderStats& s = run.game->renderer()->stats();
  const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["ms_per_frame"] = ms / frames;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["peak_MiB"] = PeakMiB();
  state.counters["before_display_MiB"] = headless;
  state.counters["objects"] = double(engine.ObjectCount());
  std::printf(
      "city render 1280x720 soft shadows: %.1f ms per frame, %d draw calls, peak memory "
      "%.1f MiB (%.1f MiB before the display opened)\n",
      ms / frames, int(s.drawCalls), PeakMiB(), headless);
}
BENCHMARK(BM_CityRender)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

void BM_CitySoak(benchmark::State& state) {
  const long long frames = (long long)(SoakSeconds() / kStep + 0.5);
  long long done = 0;
  double wall = 0, rssStart = 0, rssEnd = 0;
  size_t objectsStart = 0, objectsEnd = 0, objectsMost = 0, gangMost = 0;
  int batches = 0;
  for (auto _ : state) {
    CityRun run(3, "soak");
    if (!run.ok || !run.GetOut() || !run.WalkIntoTheZone()) {
      state.SkipWithError("could not get the player into the gang zone");
      return;
    }
    Marksman marksman;
    const auto start = std::chrono::steady_clock::now();
    for (long long f = 0; f < frames; ++f) {
      marksman.Step(run);
      run.engine().Frame(kStep);
      if (f + 1 == kSettleFrames) {
        objectsStart = run.engine().ObjectCount();
        rssStart = ResidentMiB();
      }
      if (f % 60 == 0) {
        std::vector<AICharacter*> gang;
        run.engine().FindComponents(gang);
        if (std::getenv("CD_BENCH_TRACE") && f % 600 == 0)
          std::printf("t %.0f z %.1f x %.1f level %.1f gang %zu objects %zu walking %d\n",
                      double(f) * kStep, run.Player()->Position().z, run.Player()->Position().x,
                      run.engine().time.levelTime, gang.size(), run.engine().ObjectCount(),
                      int(run.Player()->ActiveInScene()));
        gangMost = std::max(gangMost, gang.size());
        objectsMost = std::max(objectsMost, run.engine().ObjectCount());
      }
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = frames;
    objectsEnd = run.engine().ObjectCount();
    rssEnd = ResidentMiB();
    for (const cd::LogLine& l : cd::Log::Lines()) {
      batches += l.text == "Person Spawn";
      if (std::getenv("CD_BENCH_TRACE")) std::printf("log %s\n", l.text.c_str());
    }
    state.SetIterationTime(wall);
  }
  state.counters["sim_fps"] = wall > 0 ? double(done) / wall : 0;
  state.counters["objects_start"] = double(objectsStart);
  state.counters["objects_end"] = double(objectsEnd);
  state.counters["objects_most"] = double(objectsMost);
  state.counters["gang_most"] = double(gangMost);
  state.counters["rss_start_MiB"] = rssStart;
  state.counters["rss_end_MiB"] = rssEnd;
  std::printf(
      "city soak: %.0f game seconds in %.1f s (%.0f simulated frames/s); objects %zu -> "
      "%zu (most %zu), gang members at most %zu, %d walk-in batches; resident %.1f -> "
      "%.1f MiB\n",
      double(done) * kStep, wall, wall > 0 ? double(done) / wall : 0, objectsStart, objectsEnd,
      objectsMost, gangMost, batches, rssStart, rssEnd);
}
BENCHMARK(BM_CitySoak)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void BM_CityFrame(benchmark::State& state) {
  CityRun run(3, "frame");
  if (!run.ok || !run.GetOut()) {
    state.SkipWithError("could not get the player out of the car");
    return;
  }
  // Thirty gang members round the player, spawned from the zones' own templates.
  cd::EngineRunner& engine = run.engine();
  const cd::Vec3 at = run.Player()->Position();
  const char* templates[] = {"/SouthsideCrew0", "/HarbourKings1", "/WestEndBoys2"};
  for (int i = 0; i < 30; ++i) {
    const cd::GameObject* t = engine.FindPath(templates[i % 3]);
    if (!t) {
      state.SkipWithError("no gang template");
      return;
    }
    const float a = float(i) * 0.2094f, r = 6.0f + float(i % 5) * 2.0f;
    cd::GameObject* g = engine.Spawn(*t, at + cd::Vec3(std::sin(a) * r, 0.05f, std::cos(a) * r),
                                     cd::EulerDegrees({0, float(i * 37 % 360), 0}));
    // They stay for the whole measurement instead of leaving after their minute and a half.
    if (auto* d = g->GetComponent<DestroyAIChar>()) d->LocalTimer = 1e9f;
  }
  run.Frames(120);  // settle: everyone activated, bodies on the ground
  std::vector<AICharacter*> gang;
  engine.FindComponents(gang);
  const cd::Vec3 before = gang.empty() ? cd::Vec3(0) : gang[0]->gameObject().Position();
  for (auto _ : state) engine.Frame(kStep);
  const cd::Vec3 after = gang.empty() ? cd::Vec3(0) : gang[0]->gameObject().Position();
  std::vector<AICharacter*> still;
  engine.FindComponents(still);
  state.counters["gang"] = double(still.size());
  state.counters["gang0_moved_m"] = double(glm::length(after - before));
  state.counters["objects"] = double(engine.ObjectCount());
}
BENCHMARK(BM_CityFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
