// The city's people, headless at a fixed step of 1/60 s on the real city level:
//
//   PedestrianAgents    the frame ticks of 50 wandering pedestrians and the crowd's walkers (the
//                       scripts and their navigation agents), per frame, on one core
//   CityFrame           one whole headless frame of the city with them
//   UnboundedCrowd      a minute of a crowd placed on every frame tick (RespawnTime 1) whose
//                       walkers never remove themselves: what a level that does not bound its
//                       crowd costs (wall time, objects, memory)
//   CitySoak            30 minutes of game time with the crowd on (CD_SOAK_SECONDS to change):
//                       objects and memory at the start and the end must stay flat
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

#include "Scripts/Challenges/PeopleControl.h"
#include "Scripts/Gun Script/AIRandomMovement.h"
#include "Scripts/Gun Script/Target.h"
#include "Scripts/Misc/DestroyObject.h"
#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/Navigation.h"

namespace {

constexpr int kCityScene = 4;
constexpr double kStep = 1.0 / 60.0;
constexpr int kPedestrians = 50;
constexpr int kSettleFrames = 120;

double ResidentMiB() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  statm >> size >> resident;
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::unique_ptr<Game> StartCity() {
  cd::GameState::ResetAll();
  cd::Log::Clear();
  GameOptions o;
  o.headless = true;
  o.levelsDir = CD_SOURCE_DIR "/levels";
  o.seed = 7;
  auto game = std::make_unique<Game>(o);
  if (!game->Ok() || !game->engine.LoadSceneNow(kCityScene)) {
    std::fprintf(stderr, "bench_people: cannot start the city: %s %s\n", game->Error().c_str(),
                 game->SceneFailure().c_str());
    return nullptr;
  }
  for (int i = 0; i < kSettleFrames; ++i) game->engine.Frame(kStep);
  return game;
}

/// Brings the city's pedestrians to `count` with copies of the first, each on a random point of
/// the walkable mesh near one of the pedestrians' own centres.
std::vector<Target*> FillPedestrians(cd::EngineRunner& engine, int count) {
  std::vector<Target*> people;
  engine.FindComponents(people);
  if (people.empty()) return people;
  auto* nav = engine.Get<cd::Navigation>();
  const size_t own = people.size();
  for (int tries = 0; int(people.size()) < count && tries < 10000; ++tries) {
    Target* model = people[size_t(tries) % own];
    cd::Vec3 p;
    const cd::Vec3 around = model->centrePoint ? model->centrePoint->Position() : cd::Vec3(0);
    if (!nav->SamplePosition(around + 12.0f * engine.random.InsideUnitSphere(), 1.0f, p)) continue;
    cd::GameObject* copy = engine.Spawn(model->gameObject(), p, model->gameObject().Rotation());
    people.push_back(copy->GetComponent<Target>());
  }
  engine.Frame(kStep);  // the copies are activated
  return people;
}

void PedestrianAgents(benchmark::State& state) {
  auto game = StartCity();
  if (!game) return state.SkipWithError("no city");
  cd::EngineRunner& engine = game->engine;
  std::vector<Target*> people = FillPedestrians(engine, kPedestrians);
  // The ticks run as the frame runs them, on the frame's step. A whole frame between samples keeps
  // the rest of the city going; the crowd's walkers come and go with it, so they are gathered
  // afresh each time (outside the timing).
  std::vector<AIRandomMovement*> crowd;
  std::vector<cd::NavAgent*> agents;
  double crowdSeen = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine.Frame(kStep);
    crowd.clear();
    engine.FindComponents(crowd);
    agents.clear();
    for (Target* t : people) agents.push_back(t->gameObject().GetComponent<cd::NavAgent>());
    for (AIRandomMovement* m : crowd)
      agents.push_back(m->gameObject().GetComponent<cd::NavAgent>());
    crowdSeen += double(crowd.size());
    state.ResumeTiming();
    for (Target* t : people) t->OnFrameTick();
    for (AIRandomMovement* m : crowd) m->OnFrameTick();
    for (cd::NavAgent* a : agents)
      if (a) a->OnFrameTick();
  }
  state.counters["pedestrians"] = double(people.size());
  state.counters["crowd"] = state.iterations() ? crowdSeen / double(state.iterations()) : 0;
}
BENCHMARK(PedestrianAgents)->Unit(benchmark::kMicrosecond);

void CityFrame(benchmark::State& state) {
  auto game = StartCity();
  if (!game) return state.SkipWithError("no city");
  cd::EngineRunner& engine = game->engine;
  const std::vector<Target*> people = FillPedestrians(engine, kPedestrians);
  for (auto _ : state) engine.Frame(kStep);
  state.counters["pedestrians"] = double(people.size());
  state.counters["objects"] = double(engine.ObjectCount());
}
BENCHMARK(CityFrame)->Unit(benchmark::kMicrosecond);

void UnboundedCrowd(benchmark::State& state) {
  for (auto _ : state) {
    auto game = StartCity();
    if (!game) return state.SkipWithError("no city");
    cd::EngineRunner& engine = game->engine;
    PeopleControl* crowd = engine.FindComponent<PeopleControl>();
    if (!crowd) return state.SkipWithError("the city has no crowd");
    // A level that does not bound its crowd: a set on every tick, and nobody ever leaves.
    crowd->RespawnTime = 1;
    for (const auto& t : crowd->AIPrefab) {
      std::vector<DestroyObject*> timers;
      if (t) t->GetComponentsInChildren(timers);
      for (DestroyObject* d : timers) d->Timer = 1e9f;
    }
    const size_t objects0 = engine.ObjectCount();
    const double rss0 = ResidentMiB();
    const auto start = std::chrono::steady_clock::now();
    double firstSecond = 0, lastSecond = 0;
    auto mark = start;
    for (int f = 0; f < 3600; ++f) {
      engine.Frame(kStep);
      if ((f + 1) % 60 == 0) {
        const auto now = std::chrono::steady_clock::now();
        const double s = std::chrono::duration<double>(now - mark).count();
        if (f + 1 == 60) firstSecond = s;
        lastSecond = s;
        mark = now;
      }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    state.counters["objects_start"] = double(objects0);
    state.counters["objects_end"] = double(engine.ObjectCount());
    state.counters["rss_start_MiB"] = rss0;
    state.counters["rss_end_MiB"] = ResidentMiB();
    state.counters["first_second_s"] = firstSecond;
    state.counters["last_second_s"] = lastSecond;
    std::printf(
        "unbounded crowd: a minute of game time in %.1f s; objects %zu -> %zu; resident memory "
        "%.1f -> %.1f MiB; the first game second took %.3f s of wall time, the last %.3f s\n",
        wall, objects0, engine.ObjectCount(), rss0, ResidentMiB(), firstSecond, lastSecond);
    std::fflush(stdout);
  }
}
BENCHMARK(UnboundedCrowd)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void CitySoak(benchmark::State& state) {
  const char* env = std::getenv("CD_SOAK_SECONDS");
  const double seconds = env && std::atof(env) > 0 ? std::atof(env) : 1800;
  const long long frames = (long long)(seconds / kStep + 0.5);
  for (auto _ : state) {
    auto game = StartCity();
    if (!game) return state.SkipWithError("no city");
    cd::EngineRunner& engine = game->engine;
    FillPedestrians(engine, kPedestrians);
    // Settled once the crowd has reached its steady number (three sets alive).
    const long long settle = (long long)(60 / kStep);
    size_t objectsStart = 0, fewest = 0, most = 0;
    double rssStart = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long long f = 0; f < frames; ++f) {
      engine.Frame(kStep);
      if (f + 1 == settle) {
        objectsStart = fewest = most = engine.ObjectCount();
        rssStart = ResidentMiB();
      }
      if (f + 1 > settle) {
        fewest = std::min(fewest, engine.ObjectCount());
        most = std::max(most, engine.ObjectCount());
      }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(wall);
    state.counters["objects_start"] = double(objectsStart);
    state.counters["objects_end"] = double(engine.ObjectCount());
    state.counters["rss_start_MiB"] = rssStart;
    state.counters["rss_end_MiB"] = ResidentMiB();
    std::printf(
        "city soak: %.0f s of game time in %.1f s (%.0f frames/s); objects %zu after the first "
        "minute, %zu at the end, %zu to %zu on the way; resident memory %.1f -> %.1f MiB; %d "
        "error lines\n",
        seconds, wall, double(frames) / wall, objectsStart, engine.ObjectCount(), fewest, most,
        rssStart, ResidentMiB(), cd::Log::Count(cd::LogLevel::Error, ""));
    std::fflush(stdout);
  }
}
BENCHMARK(CitySoak)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
