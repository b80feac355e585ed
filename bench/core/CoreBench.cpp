// Costs of the engine's frame: tick dispatch, spawning, routines and loading a scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/level/Level.h"

namespace {

// Times whole engine frames under different loads, and the loading of a scene's text into a new
// engine. Each benchmark has its own EngineRunner, so no objects carry over from one to the next.
// The frame benchmarks run one frame after creating their objects and before the timed loop, which
// keeps first-frame work out of the figure. Scene loading instead builds its engine inside the
// loop.
struct Ticker : cd::Component {
  CD_COMPONENT(Ticker)
  int ticks = 0;
  void OnFrameTick() override { ++ticks; }
};

struct Part : cd::Component {
  CD_COMPONENT(Part)
  cd::Ref<cd::GameObject> root;
  float speed = 1;
  static void Declare(cd::Fields<Part>& f) {
    f.Add("root", &Part::root).Add("speed", &Part::speed);
  }
};

struct Looper : cd::Component {
  CD_COMPONENT(Looper)
  long long resumed = 0;
  // Never finishes by itself: each pass suspends at the await and adds one to resumed when it is
  // continued.
  cd::Routine Loop() {
    for (;;) {
      co_await cd::NextFrame{};
      ++resumed;
    }
  }
};

void FrameTickDispatch(benchmark::State& state) {
  const int n = int(state.range(0));
  cd::EngineRunner engine;
  for (int i = 0; i < n; ++i) engine.CreateObject("t")->AddComponent<Ticker>();
  engine.Frame(0);
  for (auto _ : state) engine.Frame(0);
  // Inverting the rate gives time per script tick: a frame of 100 µs over 10,000 scripts comes out
  // as 10 ns.
  state.counters["ns_per_script"] = benchmark::Counter(
      double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameTickDispatch)->Arg(10000)->Unit(benchmark::kMicrosecond);

void SpawnAndDestroy20(benchmark::State& state) {
  cd::EngineRunner engine;
  cd::GameObject* t = engine.CreateTemplate("Plate");
  // The template's root and its 19 children all refer to this root, so the copied tree holds
  // references as well as plain values.
  t->AddComponent<Part>()->root = t;
  for (int i = 0; i < 19; ++i) {
    cd::GameObject* c = engine.CreateObject("part" + std::to_string(i), t);
    c->AddComponent<Part>()->root = t;
  }
  engine.Frame(0.02);
  for (auto _ : state) {
    engine.Destroy(engine.Spawn(*t, {0, 0, 10}, cd::Quat(1, 0, 0, 0)));
    // This frame is timed too; EmptyFrame, with the same step, shows roughly how much of the
    // result it accounts for.
    engine.Frame(0.02);
  }
  state.SetLabel("20 objects, 20 components; includes one otherwise empty frame");
}
BENCHMARK(SpawnAndDestroy20)->Unit(benchmark::kMicrosecond);

void EmptyFrame(benchmark::State& state) {
  cd::EngineRunner engine;
  engine.Frame(0.02);
  for (auto _ : state) engine.Frame(0.02);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kNanosecond);

void ResumeRoutines(benchmark::State& state) {
  const int n = int(state.range(0));
  cd::EngineRunner engine;
  auto* l = engine.CreateObject("l")->AddComponent<Looper>();
  engine.Frame(0);
  // All n routines belong to one component, so the load is in the routines and not in n objects.
  for (int i = 0; i < n; ++i) l->StartRoutine(l->Loop());
  for (auto _ : state) engine.Frame(0);
  state.counters["ns_per_routine"] = benchmark::Counter(
      double(state.iterations()) * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(ResumeRoutines)->Arg(10000)->Unit(benchmark::kMicrosecond);

void LoadLargestScene(benchmark::State& state) {
  std::filesystem::path largest;
  std::uintmax_t size = 0;
  // Picks the largest scene by bytes. The strict comparison keeps the first of two equal sizes and
  // passes over empty files.
  for (const auto& e : std::filesystem::directory_iterator(CD_LEVELS_DIR))
    if (e.path().extension() == ".json" && e.path().filename() != "build.json" &&
        e.file_size() > size) {
      size = e.file_size();
      largest = e.path();
    }
  // The file is read once, before timing, so disk access is not in the figure.
  std::ifstream in(largest);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  size_t objects = 0;
  for (auto _ : state) {
    // Built and destroyed in each pass, so every load starts with an empty engine and both costs
    // are counted.
    cd::EngineRunner engine;
    std::string error;
    if (!cd::LoadSceneText(engine, text, largest.string(), error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    objects = engine.ObjectCount();
  }
  state.SetLabel(largest.filename().string() + ", " + std::to_string(objects) + " objects, " +
                 std::to_string(size / 1024) + " KiB");
}
BENCHMARK(LoadLargestScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
