// What a frame of a city costs: 200 objects (buildings, road pieces, fences, cars that move every
// frame, people), drawn at 1280x720 with soft shadows and without, and the CPU half of the frame
// on its own. Every figure carries the core count: llvmpipe draws on all of them.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/app_platform/Display.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/render/Models.h"
#include "platform/render/Renderer.h"

namespace cd {
namespace {

// Builds a street of 200 counted models and times its frames, either drawn through a Renderer or
// with only the renderer's preparation run. Each run builds its own city and renderer, while one
// hidden display is shared by all of them. Drive places the cars before every engine frame, and 70
// such frames pass before timing starts. The counters are filled in after the timed loop, and a
// run without a display is reported as skipped.
struct City {
  EngineRunner engine;
  std::vector<GameObject*> cars;
  DirectionalLight* sun = nullptr;
  // Counts models, not engine objects: 40 road pieces, 60 buildings, 20 fences, 40 cars and 40
  // people. The environment, sun and camera are left out.
  int objects = 0;

  // For things that stay where they are put, since it marks the renderer static; the cars, which
  // Drive moves, are built without it. The list of materials must not be empty, because its first
  // entry is read.
  GameObject* Add(const char* name, std::shared_ptr<Mesh> mesh,
                  std::vector<std::shared_ptr<Material>> mats, Vec3 at) {
    GameObject* o = engine.CreateObject(name);
    o->SetPosition(at);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = std::move(mesh);
    // Must come before the next line, which moves the list away.
    r->material = mats.front();
    r->materials = std::move(mats);
    r->isStatic = true;
    ++objects;
    return o;
  }

  City() {
    engine.CreateObject("Environment")->AddComponent<Environment>();
    sun = engine.CreateObject("Sun")->AddComponent<DirectionalLight>();
    GameObject* cam = engine.CreateObject("Camera");
    cam->SetPosition(Vec3(-2, 4, -12));
    cam->LookAt(Vec3(0, 1, 20));
    cam->AddComponent<Camera>();

    auto asphalt = Material::Make({0.13f, 0.13f, 0.14f, 1}, "asphalt", 0.15f);
    auto paint = Material::Make({0.95f, 0.95f, 0.92f, 1});
    auto kerb = Material::Make({0.42f, 0.41f, 0.39f, 1}, "concrete");
    auto road = Mesh::Make([](Mesh& m) {
      m.shape = "road";
      m.lanes = 4;
      m.length = 20;
      m.sidewalk = 3;
    });
    // Pieces 20 long at steps of 20 lie end to end, from z = -20 to the last one at 760. All share
    // one mesh.
    for (int i = 0; i < 40; ++i)  // 40 road pieces
      Add("Road", road, {asphalt, paint, kerb}, Vec3(0, 0, -20 + 20.0f * float(i)));
    auto roof = Material::Make({0.25f, 0.25f, 0.27f, 1});
    auto trim = Material::Make({0.45f, 0.44f, 0.42f, 1});
    const Color walls[] = {{0.75f, 0.68f, 0.58f, 1},
                           {0.55f, 0.6f, 0.68f, 1},
                           {0.78f, 0.52f, 0.42f, 1},
                           {0.85f, 0.82f, 0.75f, 1}};
    std::vector<std::shared_ptr<Material>> wallMats;
    for (const Color& c : walls) wallMats.push_back(Material::Make(c, "windows"));
    // Buildings stand in facing pairs: i / 2 drops the remainder, so 6 and 7 both get z = 43, at x
    // = -17.5 and 17.5. Their heights differ, 14 and 19, so each building makes its own mesh.
    for (int i = 0; i < 60; ++i) {  // 60 buildings
      const float side = i % 2 ? 1.0f : -1.0f;
      const Vec3 size(10, 9.0f + float(i % 5) * 5.0f, 12);
      auto mesh = Mesh::Make([&](Mesh& m) {
        m.shape = "building";
        m.size = size;
      });
      Add("Building", mesh, {wallMats[i % 4], roof, trim},
          Vec3(side * 17.5f, 0, 4 + 13.0f * float(i / 2)));
    }
    auto fence = Mesh::Make([](Mesh& m) {
      m.shape = "fence";
      m.length = 12;
    });
    auto wood = Material::Make({0.55f, 0.4f, 0.26f, 1});
    // z grows with every fence while the side alternates, so fences on one side are 26 apart.
    for (int i = 0; i < 20; ++i)  // 20 fences
      Add("Fence", fence, {wood}, Vec3(i % 2 ? 11.6f : -11.6f, 0, 13.0f * float(i)));
    const CarStyle styles[] = {CarStyle::Hatchback, CarStyle::Sedan, CarStyle::Sports,
                               CarStyle::Suv, CarStyle::Pickup};
    for (int i = 0; i < 40; ++i) {  // 40 cars that drive
      GameObject* car = engine.CreateObject("Car");
      car->SetPosition(Vec3(-5.25f + 3.5f * float(i % 4), 0, 8.0f * float(i)));
      CarModelDesc d;
      d.style = styles[i % 5];
      // The two remainders give 20 body colours before they repeat. Car 7, for example, gets red
      // 0.5 and blue 0.2.
      d.body = Material::Make({0.2f + 0.15f * float(i % 5), 0.1f, 0.5f - 0.1f * float(i % 4), 1},
                              "none", 0.8f);
      BuildCarModel(engine, car, d);
      cars.push_back(car);
      ++objects;
    }
    for (int i = 0; i < 40; ++i) {  // 40 people on the pavements
      GameObject* p = engine.CreateObject("Person");
      p->SetPosition(Vec3(i % 2 ? 9.5f : -9.5f, 0.15f, 3.0f + 6.0f * float(i)));
      BuildCharacterModel(engine, p, {});
      ++objects;
    }
  }

  // Works out each position from the frame number instead of adding to the last one, so a given
  // frame number always gives the same layout.
  void Drive(int frame) {
    for (size_t i = 0; i < cars.size(); ++i) {
      Vec3 p = cars[i]->Position();
      // The wrap length is 40 cars times their spacing of 8, so the spacing holds across the wrap:
      // at frame 30 car 39 goes from 321 to 1, and car 0 is at 9.
      p.z = std::fmod(8.0f * float(i) + 0.3f * float(frame), 320.0f);
      cars[i]->SetPosition(p);
    }
  }
};

// The standard library may return 0 here when it cannot tell the number.
double Cores() {
  return double(std::thread::hardware_concurrency());
}

// Opens the display on the first call and returns the same one afterwards. A failed open is kept
// as null and not tried again. The static pointer owns the display, so callers must not delete it.
Display* SharedDisplay() {
  static std::unique_ptr<Display> d = [] {
    DisplayOptions o;
    o.hidden = true;
    // Waiting for the screen's refresh would cap the frame rate and hide the cost of drawing.
    o.vsync = false;
    return Display::Open(o);
  }();
  return d.get();
}

void Frame(benchmark::State& state, ShadowMode mode, int msaa) {
  Display* display = SharedDisplay();
  if (!display) {
    state.SkipWithError("no OpenGL display (set SDL_VIDEODRIVER=offscreen or run under xvfb-run)");
    return;
  }
  City city;
  city.sun->shadows = mode;
  RendererOptions opt;
  opt.msaaSamples = msaa;
  // 4 samples ask for multisampling; 0 leaves the choice to the renderer, and the antialiasing
  // counter below reports what it holds.
  opt.antialiasing = msaa > 1 ? Antialiasing::Multisample : Antialiasing::Auto;
  // Declared after the city so that it is destroyed first, as it was given the city's engine.
  Renderer renderer(city.engine, *display, opt);
  int frame = 0;
  for (int i = 0; i < 70; ++i) {  // settle: still objects join their batches
    city.Drive(frame++);
    city.engine.Frame(1.0 / 60);
  }
  const auto start = std::chrono::steady_clock::now();
  // The frame number runs on from the settling frames, so the cars do not jump when timing begins.
  for (auto _ : state) {
    city.Drive(frame++);
    city.engine.Frame(1.0 / 60);
    glFinish();  // count the drawing itself, not only handing it over
  }
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const RenderStats& s = renderer.stats();
  // At least 1, so the division below is sound even if no iteration ran. 120 frames in 2400 ms
  // give 20 ms per frame and 50 fps.
  const double frames = double(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["fps"] = 1000.0 * frames / ms;
  state.counters["ms_per_frame"] = ms / frames;
  state.counters["draw_calls"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
  state.counters["objects"] = city.objects;
  state.counters["cpu_ms"] = s.cpuMs;
  state.counters["msaa"] = msaa;
  state.counters["antialiasing"] = int(renderer.antialiasing());
  state.counters["cores"] = Cores();
  state.SetLabel(std::to_string(display->Width()) + "x" + std::to_string(display->Height()));
}

// The argument is the multisampling: 4 samples, or 0 for what the game picks for this driver
// (Antialiasing::Auto). A fixed number of frames: the scene is built and settles once per run,
// not once per batch of iterations.
void BM_FrameSoftShadows(benchmark::State& state) {
  Frame(state, ShadowMode::Soft, int(state.range(0)));
}
void BM_FrameNoShadows(benchmark::State& state) {
  Frame(state, ShadowMode::None, int(state.range(0)));
}
// Real time is used because drawing may run on other threads, whose work the calling thread's CPU
// time would miss.
BENCHMARK(BM_FrameSoftShadows)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120)
    ->UseRealTime();
BENCHMARK(BM_FrameNoShadows)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120)
    ->UseRealTime();

// The scene's CPU-side frame work: the engine's frame (scripts, the cars moving) and the
// renderer's gathering, culling and batching, with no GL call.
void BM_SceneCpuWork(benchmark::State& state) {
  Display* display = SharedDisplay();
  if (!display) {
    state.SkipWithError("no OpenGL display");
    return;
  }
  City city;
  RendererOptions opt;
  Renderer renderer(city.engine, *display, opt);
  int frame = 0;
  for (int i = 0; i < 70; ++i) {
    city.Drive(frame++);
    city.engine.Frame(1.0 / 60);
  }
  // Comes after settling, which still needs the renderer in the engine's frame. The renderer
  // itself lives on, and the loop calls it directly.
  city.engine.RemoveSubsystem(&renderer);  // frames below do not draw
  for (auto _ : state) {
    city.Drive(frame++);
    city.engine.Frame(1.0 / 60);
    // Follows the engine's frame so that it gathers the cars where this frame has put them.
    renderer.Prepare();
  }
  const RenderStats& s = renderer.stats();
  state.counters["prepare_ms"] = s.prepareMs;
  state.counters["dynamic_objects"] = s.dynamicObjects;
  state.counters["static_objects"] = s.staticObjects;
  state.counters["cores"] = Cores();
}
BENCHMARK(BM_SceneCpuWork)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace cd

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Has to be set before the benchmarks run to appear in the report's header, which is why main is
  // written out here.
  benchmark::AddCustomContext("nproc", std::to_string(std::thread::hardware_concurrency()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
