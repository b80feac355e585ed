// citydrive: plays the game in a window, or, where there is no display, runs the headless demo.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Scripts/Highway/Daily/DailyRoad.h"
#include "app/Autopilot.h"
#include "app/Demo.h"
#include "app/Events.h"
#include "app/Game.h"
#include "app/Options.h"
#include "app/RouteAutopilot.h"
#include "app/Timings.h"
#include "platform/app_platform/Display.h"
#include "platform/app_platform/Files.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Operations.h"
#include "platform/input/Input.h"
#include "platform/level/Level.h"
#include "platform/render/CoverageTexture.h"
#include "platform/render/Renderer.h"
#include "platform/services/Services.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiSystem.h"

namespace {

// The platform's own folder for an app's files: on a phone the app's private storage, on the
// desktop ~/.local/share/citydrive.
std::string DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/citydrive";
  if (char* pref = SDL_GetPrefPath("", "citydrive")) {
    std::string dir = pref;
    SDL_free(pref);
    return dir;
  }
  cd::Log::Error(std::string("No folder for the stored settings (") + SDL_GetError() +
                 "): using .citydrive here.");
  return ".citydrive";
}

std::string LevelsDir(const Options& o) {
  if (!o.levelsDir.empty()) return o.levelsDir;
  if (const char* e = std::getenv("CITYDRIVE_LEVELS"); e && *e) return e;
  return CD_LEVELS_DIR;
}

// The daily road is the pooled highway of the build, wherever the build list puts it.
int PooledHighwayScene(const std::string& levels) {
  cd::BuildList build;
  std::string error;
  if (cd::LoadBuildList(levels, build, error))
    for (size_t i = 0; i < build.scenes.size(); ++i)
      if (build.scenes[i] == "highway_pooled.json") return int(i);
  return 3;
}

bool HasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

int CheckLevels(const std::string& levels) {
  cd::BuildList build;
  std::string error;
  if (!cd::LoadBuildList(levels, build, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  int failed = 0;
  for (size_t i = 0; i < build.scenes.size(); ++i) {
    cd::Engine engine;
    if (cd::LoadSceneFile(engine, build.PathOf(int(i)), error)) {
      std::printf("ok    %zu %s (%zu objects)\n", i, build.scenes[i].c_str(), engine.ObjectCount());
    } else {
      std::printf("error %zu %s\n", i, error.c_str());
      ++failed;
    }
  }
  std::printf("%zu scenes, %d refused\n", build.scenes.size(), failed);
  return failed ? 1 : 0;
}

void DumpObject(const cd::GameObject& o, nlohmann::json& list) {
  nlohmann::json j = {{"path", o.Path()}, {"active", o.ActiveInScene()}};
  // Where it is in the world, and which way it faces: degrees about the vertical, 0 along +Z,
  // 90 along +X.
  const cd::Vec3 p = o.Position();
  const cd::Vec3 f = o.Forward();
  j["position"] = {p.x, p.y, p.z};
  j["heading"] = std::atan2(f.x, f.z) * 180.0 / 3.14159265358979323846;
  if (const auto* label = o.GetComponent<cd::Label>()) j["text"] = label->text;
  if (const auto* image = o.GetComponent<cd::Image>()) {
    const cd::Color c = image->colour;
    j["colour"] = {c.r, c.g, c.b, c.a};
  }
  list.push_back(std::move(j));
  for (const cd::GameObject* c : o.Children()) DumpObject(*c, list);
}

bool WriteDump(const std::string& path, cd::Engine& engine, const cd::StoredSettings& store) {
  nlohmann::json j;
  j["scene"] = engine.SceneIndex();
  j["settings"] = nlohmann::json::object();
  for (const auto& [k, v] : store.All()) j["settings"][k] = v;
  j["objects"] = nlohmann::json::array();
  for (const cd::GameObject* r : engine.Roots()) DumpObject(*r, j["objects"]);
  std::ofstream out(path);
  out << j.dump(1) << "\n";
  return bool(out);
}

// A key event as SDL would deliver it from the window.
void FeedKey(Game& game, int scancode, bool down) {
  SDL_Event ev{};
  ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  ev.key.keysym.scancode = SDL_Scancode(scancode);
  ev.key.keysym.sym = SDL_GetKeyFromScancode(SDL_Scancode(scancode));
  game.FeedEvent(ev);
}

// Lets go of a press: of its button (found again, it may have gone) or of its finger.
void Release(const HeldPress& h, Game& game) {
  if (h.event.atPoint) {
    const TimedEvent& e = h.event;
    game.ui().PointerUp(e.moves ? cd::Vec2(e.to[0], e.to[1]) : cd::Vec2(e.point[0], e.point[1]),
                        h.pointer);
    return;
  }
  cd::GameObject* o = game.engine.FindPath(h.event.text);
  if (cd::Button* b = o ? o->GetComponent<cd::Button>() : nullptr) b->Release(true);
}

// A press of a button or at a screen point, held for its time or let go at once (a tap).
void ApplyPress(const TimedEvent& e, Game& game, double now, std::vector<HeldPress>& held) {
  HeldPress h{now + e.hold, now, e, 0};
  if (e.atPoint) {
    static long long nextFinger = 1000;  // apart from the mouse and real fingers
    h.pointer = nextFinger++;
    game.ui().PointerDown({e.point[0], e.point[1]}, h.pointer);
  } else {
    cd::GameObject* o = game.engine.FindPath(e.text);
    cd::Button* b = o ? o->GetComponent<cd::Button>() : nullptr;
    if (!b || !o->ActiveInScene()) {
      cd::Log::Error("Event: no active button at " + e.text + ".");
      return;
    }
    b->Press();
  }
  if (e.hold > 0)
    held.push_back(std::move(h));
  else
    Release(h, game);
}

// `keysUp`: keys pressed by events, to be let go before the next frame.
void Apply(const TimedEvent& e, Game& game, std::vector<int>& keysUp) {
  switch (e.kind) {
    case TimedEvent::Kind::Key:
      FeedKey(game, e.scancode, true);
      keysUp.push_back(e.scancode);
      break;
    case TimedEvent::Kind::Call:
      cd::CallOperation(game.engine, e.text);
      break;
    case TimedEvent::Kind::Network:
      cd::Services::SetNetworkOverride(e.on);
      break;
    case TimedEvent::Kind::Axis:
      game.input().SetAxis(e.text, e.value);
      break;
    case TimedEvent::Kind::Press:  // ApplyPress, which can hold it
      break;
  }
}

// What the big holders of memory say they hold, for --timings. `driverMb` is what opening the
// window and the renderer added to the resident memory (the GL driver's own start: with llvmpipe,
// LLVM's code and its threads), measured around it. What is measured around a step of the start
// (the sound mixer, the driver) is named only after a serial start: otherwise the work done beside
// that step would land in its figure; both then count in "the rest".
// `programMb`: the program's and its libraries' resident code and data from files before the
// window opened.
std::vector<std::pair<std::string, double>> MemoryReport(Game& game, double driverMb,
                                                         double programMb, bool serialStart) {
  constexpr double kMb = 1024.0 * 1024.0;
  std::vector<std::pair<std::string, double>> out;
  if (const cd::Renderer* r = game.renderer()) {
    const cd::RenderMemory m = r->Memory();
    // The UI's glyph atlas is a texture too.
    out.emplace_back("textures", double(m.textures + cd::CoverageTextureBytes()) / kMb);
    out.emplace_back("buffers", double(m.buffers) / kMb);
    out.emplace_back("shadow-maps", double(m.shadowMaps) / kMb);
    out.emplace_back("framebuffers", double(m.framebuffers) / kMb);
  }
  out.emplace_back("sound", double(game.audio().BufferBytes()) / kMb);
  if (serialStart) {
    out.emplace_back("sound mixer", double(game.audio().MixerBytes()) / kMb);
    if (driverMb > 0) out.emplace_back("driver at start-up", driverMb);
  }
  if (programMb > 0) out.emplace_back("program and libraries", programMb);
  if (game.renderer()) {
    // Where they are the first the driver compiles (its programs came from the cache), this
    // holds the start of the driver's compiler too: a few MB with llvmpipe.
    out.emplace_back("UI shaders and compiler start", double(game.ui().ProgramBytes()) / kMb);
    out.emplace_back("shared with the display", SharedRssMb());
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  std::string error;
  if (!ParseOptions(argc, argv, opt, error)) {
    if (!error.empty()) std::fprintf(stderr, "citydrive: %s\n", error.c_str());
    std::fputs(kUsage, error.empty() ? stdout : stderr);
    return error.empty() ? 0 : 2;
  }
#ifdef __ANDROID__
  // The levels folder travels in the package's assets (docs/android.md): no files to open.
  cd::SetTextFileReader(cd::ReadThroughSdl);
#endif
  cd::Display::LeaveACoreForTheGame();  // before the loading and sound threads start
  Timings& timings = Timings::Get();
  timings.enabled = opt.timings;
  timings.Stage("exec-to-main");
  const std::string levels = LevelsDir(opt);
  if (opt.checkLevels) return CheckLevels(levels);

  if (!opt.headless && !HasDisplay()) {
    opt.headless = true;
    std::printf("No display: running the headless demo.\n");
  }
  if (opt.headless || opt.log) cd::Log::SetEcho(true);
  if (opt.network) cd::Services::SetNetworkOverride(*opt.network);

  std::vector<TimedEvent> events;
  if (!opt.eventsFile.empty() && !LoadEvents(opt.eventsFile, events, error)) {
    std::fprintf(stderr, "citydrive: %s\n", error.c_str());
    return 2;
  }

  GameOptions go;
  go.headless = opt.headless;
  go.dataDir = opt.dataDir.empty() ? DefaultDataDir() : opt.dataDir;
  go.levelsDir = levels;
  go.seed = opt.seed;
  go.vsync = !opt.timings;  // frame times measure the frame, not the wait for the screen
  go.gles = opt.gles;
  go.serialStart = opt.serialStart;
  Game game(go);
  timings.Stage("services");
  if (!game.Ok()) {
    std::fprintf(stderr, "citydrive: %s\n", game.Error().c_str());
    return 1;
  }
  if (!opt.sceneFile.empty()) game.OverrideScene(opt.scene, opt.sceneFile);
  // The phone shape to lay the interface out for: its density and the edges a notch covers.
  cd::ScreenMetrics metrics;
  metrics.dpi = opt.dpi;
  metrics.safe = {opt.safeArea[0], opt.safeArea[1], opt.safeArea[2], opt.safeArea[3]};
  game.ui().SetScreenMetrics(metrics);
  cd::EngineRunner& engine = game.engine;
  if (!opt.daily.empty()) {
    // That day's road, as the menu's daily road button starts it.
    DailyRoad::Day = opt.daily;
    if (opt.scene == 0) opt.scene = PooledHighwayScene(levels);
  }
  const bool screenshot = !opt.screenshot.empty();
  double driverMb = 0, programMb = 0;
  if (!opt.headless || screenshot) {
    // The scene's file is read and its sounds and meshes made meanwhile.
    game.PrepareSceneAhead(opt.scene);
    // A screenshot needs no screen: SDL's offscreen driver renders the same pixels.
    if (screenshot && !HasDisplay()) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    const double rssBefore = timings.enabled ? RssMb() : 0;
    if (timings.enabled) programMb = FileRssMb();
    if (!game.OpenDisplay(/*hidden=*/screenshot, opt.width, opt.height)) {
      std::fprintf(stderr, "citydrive: no OpenGL window could be opened\n");
      return 1;
    }
    if (timings.enabled) driverMb = RssMb() - rssBefore;
    timings.Stage("window-and-renderer");
  }
  // A refused scene is told once: headless, the log already wrote it out.
  const auto sceneFailed = [&] {
    if (!opt.headless) std::fprintf(stderr, "citydrive: %s\n", game.SceneFailure().c_str());
  };
  if (!engine.LoadSceneNow(opt.scene)) {
    sceneFailed();
    return 1;
  }
  timings.Stage("scene-load");

  // Headless without a frame count or a script of events, the runner plays the demo; it runs on a
  // fixed step as fast as it can. In a window the game runs on the clock.
  const bool demo =
      opt.headless && !opt.frames && events.empty() && opt.sceneFile.empty() && opt.scene == 0;
  std::unique_ptr<Demo> director = demo ? std::make_unique<Demo>() : nullptr;
  std::unique_ptr<Autopilot> autopilot =
      opt.autopilot || demo ? std::make_unique<Autopilot>(opt.seed) : nullptr;
  // Levels that lay out a route for the bot (races, drift courses, parking) get the route
  // follower; the highways, which have none, the lane bot.
  RouteAutopilot routeBot;
  const bool onClock = !opt.headless && !screenshot && !opt.dt;
  const double step = opt.dt.value_or(1.0 / 60.0);
  Uint64 last = SDL_GetPerformanceCounter();
  const long long frames = opt.frames.value_or(demo ? 2000000 : opt.headless ? 1200 : -1);
  int exitCode = 0;
  double simulated = 0;
  std::vector<int> keysUp;
  std::vector<HeldPress> held;
  for (long long f = 1; frames < 0 || f <= frames; ++f) {
    double realStep = step;
    timings.FrameStart();
    if (cd::Display* d = game.display()) {
      if (!d->PumpEvents()) break;
      // The first frame is on the screen and the loop reads input again: the scene is live.
      if (f == 2) timings.Stage("interactive");
      if (d->InBackground() && !screenshot) {
        SDL_Delay(50);
        last = SDL_GetPerformanceCounter();
        --f;
        continue;
      }
      if (onClock) {
        const Uint64 now = SDL_GetPerformanceCounter();
        realStep = double(now - last) / double(SDL_GetPerformanceFrequency());
        last = now;
      }
    }
    // A key pressed by an event is held for one frame, as a quick tap on a keyboard.
    for (int key : keysUp) FeedKey(game, key, false);
    keysUp.clear();
    for (TimedEvent& e : events) {
      if (e.frame == -2) continue;  // done
      const bool due = e.frame >= 0 ? e.frame == f : e.time <= simulated;
      if (!due) continue;
      if (e.kind == TimedEvent::Kind::Press)
        ApplyPress(e, game, simulated, held);
      else
        Apply(e, game, keysUp);
      e.frame = -2;
    }
    // A finger that moves goes evenly from its point to its end over the hold.
    for (const HeldPress& h : held)
      if (h.event.moves) {
        const double t = std::clamp((simulated - h.since) / h.event.hold, 0.0, 1.0);
        const cd::Vec2 a(h.event.point[0], h.event.point[1]), b(h.event.to[0], h.event.to[1]);
        game.ui().PointerMove(a + (b - a) * float(t), h.pointer);
      }
    for (size_t i = 0; i < held.size();)
      if (held[i].until <= simulated + 1e-9) {
        Release(held[i], game);
        held.erase(held.begin() + std::ptrdiff_t(i));
      } else {
        ++i;
      }
    if (director && !director->Step(game)) break;
    if (autopilot && (!director || director->Driving())) {
      if (RouteAutopilot::FindRoute(engine))
        routeBot.Drive(engine, game.input());
      else
        autopilot->Drive(engine, game.input());
    }
    game.Frame(realStep);
    if (f == 1) timings.Stage("first-frame");
    simulated += realStep;
    if (!engine.SceneOk()) {
      sceneFailed();
      exitCode = 1;
      break;
    }
    if (engine.QuitRequested()) break;
  }
  if (screenshot) {
    if (!game.renderer()->RenderToPng(opt.screenshot)) {
      std::fprintf(stderr, "citydrive: cannot write the screenshot %s\n", opt.screenshot.c_str());
      exitCode = 1;
    } else {
      std::printf("screenshot: %s\n", opt.screenshot.c_str());
    }
  }
  if (timings.enabled) {
    if (const cd::Renderer* r = game.renderer()) {
      const cd::RenderStats& s = r->stats();
      std::printf(
          "render last-frame: %d draw calls (%d shadow, %d instanced of %d objects), %d triangles, "
          "%d static batches of %d objects, %d drawn one by one, %d parts culled, %d batches and "
          "parts behind buildings, prepare %.2f ms, cpu %.2f ms\n",
          s.drawCalls, s.shadowDrawCalls, s.instancedDraws, s.instancedObjects, s.triangles,
          s.staticBatches, s.staticObjects, s.dynamicObjects, s.culled, s.occluded, s.prepareMs,
          s.cpuMs);
    }
    timings.PrintEnd(MemoryReport(game, driverMb, programMb, opt.serialStart));
  }
  engine.Shutdown();
  if (!opt.dumpFile.empty() && !WriteDump(opt.dumpFile, engine, game.store())) {
    std::fprintf(stderr, "citydrive: cannot write %s\n", opt.dumpFile.c_str());
    exitCode = exitCode ? exitCode : 1;
  }
  return exitCode;
}
