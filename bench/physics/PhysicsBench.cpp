// Cost of the fixed step in the scenes the game plays, and of each raycast car.
// One iteration is one whole frame of 0.02 s (one physics step with the scripts' physics ticks).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/character/WalkingCharacter.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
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

// Cars on a plane; the figure to read is us_per_car (the empty world's step subtracted).
void BM_RaycastCars(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Scene s;
  s.Box({0, -0.5f, 0}, {2000, 1, 2000});
  s.Settle();
  auto empty = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) s.engine.Frame(kStep);
  const double emptyUs =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - empty).count() /
      200;
  for (int i = 0; i < n; ++i) s.Car({-200.f + 20.f * (i % 20), 0.7f, 10.f * (i / 20)});
  s.Settle();
  for (auto _ : state) s.engine.Frame(kStep);
  state.counters["empty_us"] = emptyUs;
  state.counters["cars"] = n;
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

}  // namespace

BENCHMARK_MAIN();
