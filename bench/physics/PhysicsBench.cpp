// Cost of the fixed step in the scenes the game plays, and of each raycast car.
// One iteration is one whole frame of 0.02 s (one physics step with the scripts' physics ticks).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/character/WalkingCharacter.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr double kStep = 0.02;

struct Scene {
  cd::EngineRunner engine;
  cd::PhysicsWorld world;
  Scene() { world.Install(engine); }
  cd::GameObject* Box(cd::Vec3 at, cd::Vec3 size, bool trigger = false) {
    auto* o = engine.CreateObject("Box");
    o->SetPosition(at);
    auto* c = o->AddComponent<cd::BoxCollider>();
    c->size = size;
    c->isTrigger = trigger;
    return o;
  }
  cd::VehicleController* Car(cd::Vec3 at) {
    auto* o = engine.CreateObject("Car");
    o->SetPosition(at);
    auto* vc = o->AddComponent<cd::VehicleController>();
    vc->StartEngineNow();
    vc->playerControl = false;
    vc->throttleInput = 0.5f;
    return vc;
  }
  void Settle() {
    for (int i = 0; i < 50; ++i) engine.Frame(kStep);
  }
};

void BM_HighwayStep(benchmark::State& state) {
  Scene s;
  for (int i = 0; i < 6; ++i) {
    s.Box({0, -0.5f, i * 100.f}, {14, 1, 100});  // road plate
    s.Box({0, 2, i * 100.f}, {14, 4, 4}, true);  // its trigger volume
  }
  cd::VehicleController* car = s.Car({0, 0.7f, 5});
  std::vector<cd::GameObject*> traffic;
  for (int i = 0; i < 12; ++i) {
    auto* o = s.Box({-4.5f + 3.f * (i % 4), 0.8f, 40.f + 35.f * i}, {1.8f, 1.5f, 4.2f});
    o->name = "AIcar";
    o->AddComponent<cd::Rigidbody>()->kinematic = true;
    traffic.push_back(o);
  }
  s.Settle();
  for (auto _ : state) {
    // Everything stays on the 600 m of road: what leaves the far end comes back to the start.
    for (cd::GameObject* t : traffic) {
      cd::Vec3 p = t->Position() + cd::Vec3(0, 0, 0.4f);
      if (p.z > 580) p.z -= 560;
      t->SetPosition(p);
    }
    cd::GameObject& c = car->gameObject();
    if (c.Position().z > 560) c.SetPosition(c.Position() - cd::Vec3(0, 0, 550));
    s.engine.Frame(kStep);
  }
}
BENCHMARK(BM_HighwayStep)->Unit(benchmark::kMicrosecond);

void BM_CityStep(benchmark::State& state) {
  Scene s;
  s.Box({0, -0.5f, 0}, {600, 1, 600});
  for (int i = 0; i < 40; ++i)
    s.Box({-150.f + 40.f * (i % 8), 10, -100.f + 45.f * (i / 8)}, {20, 20, 20});
  s.Car({5, 0.7f, 0});
  for (int i = 0; i < 10; ++i) {
    auto* o = s.engine.CreateObject("Person");
    o->SetPosition({-10.f + 2.f * i, 0, 10});
    o->AddComponent<cd::WalkingCharacter>()->moveInput = {0.3f, 0.8f};
  }
  s.Settle();
  for (auto _ : state) s.engine.Frame(kStep);
}
BENCHMARK(BM_CityStep)->Unit(benchmark::kMicrosecond);

double MicrosPerFrame(Scene& s, int frames) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) s.engine.Frame(kStep);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
         frames;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// Cars parked on a plane.
struct CarField {
  Scene s;
  explicit CarField(int n) {
    s.Box({0, -0.5f, 0}, {2000, 1, 2000});
    for (int i = 0; i < n; ++i) {
      cd::VehicleController* car = s.Car({-200.f + 20.f * (i % 20), 0.7f, 10.f * (i / 20)});
      car->throttleInput = 0;
    }
    s.Settle();
  }
};

// One car's step: the whole frame with n cars less the same frame with none, divided by n.
// Repeats alternate the two worlds so that the machine's drift hits both alike.
double CarStepMicros(int n, int repeats = 7, int frames = 400) {
  CarField empty(0), cars(n);
  std::vector<double> per;
  for (int r = 0; r < repeats; ++r) {
    const double e = MicrosPerFrame(empty.s, frames);
    const double c = MicrosPerFrame(cars.s, frames);
    per.push_back((c - e) / n);
  }
  return Median(per);
}

// Cars on a plane; us_per_car is the figure: the step with the cars less the empty world's step,
// per car.
void BM_RaycastCars(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CarField empty(0), cars(n);
  const double emptyUs = MicrosPerFrame(empty.s, 200);
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) cars.s.engine.Frame(kStep);
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
      double(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["empty_us"] = emptyUs;
  state.counters["cars"] = n;
  state.counters["us_per_car"] = (us - emptyUs) / n;
  state.SetItemsProcessed(state.iterations() * n);  // items/s = car-steps per second
}
BENCHMARK(BM_RaycastCars)->Arg(1)->Arg(8)->Arg(20)->Unit(benchmark::kMicrosecond);

// Not a speed of the code: how long the default car takes from rest to 100 km/h.
void BM_ZeroToHundred(benchmark::State& state) {
  double seconds = -1;
  for (auto _ : state) {
    Scene s;
    s.Box({0, -0.5f, 0}, {2000, 1, 2000});
    cd::VehicleController* car = s.Car({0, 0.7f, -800});
    s.Settle();
    car->throttleInput = 1;
    seconds = -1;
    for (double t = 0; t < 40 && seconds < 0; t += kStep) {
      s.engine.Frame(kStep);
      if (car->Speed() >= 100) seconds = t + kStep;
    }
  }
  state.counters["seconds_0_100"] = seconds;
}
BENCHMARK(BM_ZeroToHundred)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pooled road: kPool plates (a box collider on the root, a mesh, 12 marker children) each
// moved once per frame; the figure is the frame less an idle frame of the same world, per plate,
// so it holds the move and the frame's physics sync of it.
constexpr int kPool = 500;

struct PlatePool {
  Scene s;
  std::vector<cd::GameObject*> plates;
  PlatePool() {
    auto mesh = cd::Mesh::Make([](cd::Mesh& m) {
      m.shape = "box";
      m.size = {12, 0.5f, 20};
    });
    auto mat = cd::Material::Make({0.3f, 0.3f, 0.3f, 1});
    for (int i = 0; i < kPool; ++i) {
      cd::GameObject* p = s.Box({0, -0.25f, 21.f * i}, {12, 0.5f, 20});
      p->name = "Plate";
      auto* r = p->AddComponent<cd::MeshRenderer>();
      r->mesh = mesh;
      r->material = mat;
      for (int k = 0; k < 12; ++k) {
        cd::GameObject* m = s.engine.CreateObject("Marker" + std::to_string(k), p);
        m->SetLocalPosition({-4.f + 4.f * (k % 3), 0.5f, -8.f + 4.f * (k / 3)});
      }
      plates.push_back(p);
    }
    s.Box({0, 1, -30}, {1, 1, 1})->AddComponent<cd::Rigidbody>();  // something that falls
    s.Settle();
  }
  double MoveFrames(int frames, int& f) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i, ++f) {
      const float z0 = float(f % 7) * 3.f;
      for (int k = 0; k < kPool; ++k) plates[k]->SetPosition({0, -0.25f, z0 + 21.f * k});
      s.engine.Frame(kStep);
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
               .count() /
           frames;
  }
};

double PooledMoveMicros(int repeats = 7, int frames = 200) {
  PlatePool pool;
  int f = 0;
  std::vector<double> per;
  for (int r = 0; r < repeats; ++r) {
    const double idle = MicrosPerFrame(pool.s, frames);
    const double moving = pool.MoveFrames(frames, f);
    per.push_back((moving - idle) / kPool);
  }
  return Median(per);
}

void BM_PooledMove(benchmark::State& state) {
  PlatePool pool;
  int f = 0;
  for (auto _ : state) pool.MoveFrames(1, f);
  state.counters["plates"] = kPool;
}
BENCHMARK(BM_PooledMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // --figures: the figure lines tools/bench.sh prints, instead of the benchmark table.
  if (argc > 1 && std::string_view(argv[1]) == "--figures") {
    for (int n : {1, 8, 20}) std::printf("car-step-%d: %.3f us\n", n, CarStepMicros(n));
    std::printf("pooled-move: %.3f us\n", PooledMoveMicros());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
