// Navigation on a city of 200 x 200 m with 40 buildings: building the mesh, planning paths, and
// moving agents each frame.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavSurface.h"
#include "platform/nav/Navigation.h"

namespace cd {
namespace {

// 8 x 5 blocks of buildings of varied size and height, streets between them.
void BuildCity(Engine& engine) {
  engine.CreateObject("Ground")->AddComponent<NavSurface>()->size = Vec3(200, 0, 200);
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> side(10, 16), height(8, 40);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 5; ++j) {
      GameObject* b = engine.CreateObject("Building");
      const float h = height(rng);
      b->SetPosition(Vec3(-87.5f + i * 25.0f, h / 2, -80.0f + j * 40.0f));
      b->SetRotation(EulerDegrees(Vec3(0, (i + j) % 3 == 0 ? 15.0f : 0.0f, 0)));
      b->AddComponent<NavObstacle>()->size = Vec3(side(rng), h, side(rng));
    }
}

struct City {
  City() : nav(engine) {
    BuildCity(engine);
    engine.Frame(1.0 / 60);  // activation; the mesh is built at the end of the frame
  }
  EngineRunner engine;
  Navigation nav;
};

Vec3 RandomStreetPoint(Navigation& nav, std::mt19937& rng) {
  std::uniform_real_distribution<float> u(-98, 98);
  Vec3 p;
  while (!nav.SamplePosition(Vec3(u(rng), 0, u(rng)), 1.0f, p)) {
  }
  return p;
}

// Argument: the cell size in centimetres.
void BM_BuildCityMesh(benchmark::State& state) {
  City city;
  city.nav.settings.cellSize = static_cast<float>(state.range(0)) / 100.0f;
  for (auto _ : state) {
    city.nav.Rebuild();
    benchmark::DoNotOptimize(city.nav.Mesh().PolygonCount());
  }
  state.counters["polygons"] = city.nav.Mesh().PolygonCount();
  state.counters["build_ms"] = city.nav.LastBuildMilliseconds();
}
BENCHMARK(BM_BuildCityMesh)->Arg(30)->Arg(40)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_PathQuery(benchmark::State& state) {
  City city;
  std::mt19937 rng(11);
  std::vector<std::pair<Vec3, Vec3>> pairs;
  for (int i = 0; i < 256; ++i)
    pairs.emplace_back(RandomStreetPoint(city.nav, rng), RandomStreetPoint(city.nav, rng));
  std::vector<Vec3> corners;
  size_t i = 0;
  for (auto _ : state) {
    const auto& [from, to] = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(city.nav.Mesh().FindPath(from, to, corners));
  }
  state.counters["paths_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PathQuery);

// One frame of `n` wandering agents: each walks to a random street point and picks another on
// arrival, as the pedestrians do.
void BM_AgentsFrame(benchmark::State& state) {
  City city;
  std::mt19937 rng(13);
  std::vector<NavAgent*> agents;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* o = city.engine.CreateObject("Walker");
    o->SetPosition(RandomStreetPoint(city.nav, rng));
    agents.push_back(o->AddComponent<NavAgent>());
  }
  city.engine.Frame(1.0 / 60);
  for (NavAgent* a : agents) a->SetDestination(RandomStreetPoint(city.nav, rng));
  for (auto _ : state) {
    for (NavAgent* a : agents)
      if (a->RemainingDistance() <= a->stoppingDistance)
        a->SetDestination(RandomStreetPoint(city.nav, rng));
    city.engine.Frame(1.0 / 60);
  }
}
BENCHMARK(BM_AgentsFrame)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
