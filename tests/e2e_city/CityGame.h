#pragma once
// The open city played through the whole game as the runner starts it: the real build list and
// level data, a data folder of the test's own, frames of 1/60 s. The player is driven only as a
// player drives it, through the input axes (pedals, the move and look sticks, the hotkeys) and
// taps on the on-screen buttons; the helpers read what the screen shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "Scripts/AI Character control/AICharacter.h"
#include "Scripts/CityManager.h"
#include "Scripts/OnFoot/TPSHurt.h"
#include "Scripts/OnFoot/TPScontrol.h"
#include "app/Game.h"
#include "platform/character/EnterExitSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

namespace city {

namespace fs = std::filesystem;

inline constexpr int kCity = 4;
inline constexpr double kStep = 1.0 / 60.0;
inline constexpr const char* kPlayer = "/OnFootPlayer";
inline constexpr const char* kFootHud = "/Canvas/OnFootHUD";
inline constexpr const char* kExitButton = "/Canvas/CarHUD/ExitCar";

struct CityGame : ::testing::Test {
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id too: the release and the sanitizer builds may run the suite side by side.
    dataDir = fs::temp_directory_path() /
              ("cd_e2e_city_" + std::string(info->name()) + "_" + std::to_string(getpid()));
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    StartApp();
  }
  void TearDown() override {
    game.reset();
    cd::GameState::ResetAll();
    fs::remove_all(dataDir);
  }

  /// A fresh start of the app on the test's data folder: the game state empty, the log cleared.
  void StartApp() {
    game.reset();
    cd::GameState::ResetAll();
    cd::VehicleController::SetControlType(0);
    cd::Log::Clear();
    GameOptions o;
    o.headless = true;
    o.dataDir = dataDir.string();
    o.levelsDir = CD_SOURCE_DIR "/levels";
    o.seed = seed;
    game = std::make_unique<Game>(o);
    ASSERT_TRUE(game->Ok()) << game->Error();
  }
  /// Opens the city with car `car` chosen in the menu and plays `seconds` into it.
  void OpenCity(int car = 0, double seconds = 1.0) {
    CityManager::CarSelect = car;
    ASSERT_TRUE(engine().LoadSceneNow(kCity)) << game->SceneFailure();
    Play(seconds);
  }

  cd::EngineRunner& engine() { return game->engine; }
  cd::Input& input() { return game->input(); }

  void Frame() {
    if (each) each();
    game->Frame(kStep);
    ASSERT_TRUE(engine().SceneOk()) << game->SceneFailure();
  }
  void Play(double seconds) {
    for (int i = 0; i < int(seconds / kStep + 0.5) && !HasFatalFailure(); ++i) Frame();
  }
  /// Frames until `done` holds or `seconds` have passed; true if it held.
  bool PlayUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < int(seconds / kStep + 0.5); ++i) {
      Frame();
      if (HasFatalFailure()) return false;
      if (done()) return true;
    }
    return false;
  }

  cd::GameObject* At(const std::string& path) { return engine().FindPath(path); }
  bool Shown(const std::string& path) {
    cd::GameObject* o = At(path);
    return o && o->ActiveInScene();
  }
  std::string Text(const std::string& path) {
    cd::GameObject* o = At(path);
    const cd::Label* l = o ? o->GetComponent<cd::Label>() : nullptr;
    return l ? l->text : "(no label at " + path + ")";
  }
  /// Taps the on-screen button at `path` where a finger would, on a 1920x1080 screen.
  void Tap(const std::string& path) {
    cd::GameObject* o = At(path);
    ASSERT_TRUE(o && o->ActiveInScene()) << path << " is not on screen";
    cd::UiSystem& ui = game->ui();
    ui.Layout(1920, 1080);
    const cd::Vec2 at = o->GetComponent<cd::UiRect>()->screenRect.Centre();
    ASSERT_EQ(ui.HitTest(at), o->GetComponent<cd::Button>()) << path << " is covered";
    ui.PointerDown(at);
    ui.PointerUp(at);
  }
  /// A key press of a hotkey axis: down for one frame, then up for one.
  void PressKey(const std::string& axis) {
    input().SetAxis(axis, 1);
    Frame();
    input().SetAxis(axis, 0);
    Frame();
  }
  static int LogLines(std::string_view text) {
    int n = 0;
    for (const cd::LogLine& l : cd::Log::Lines()) n += l.text == text;
    return n;
  }

  // The player ------------------------------------------------------------------------------
  cd::GameObject* Player() { return At(kPlayer); }
  cd::GameObject* Car() {
    CityManager* m = engine().FindComponent<CityManager>();
    if (!m || CityManager::CarSelect < 0 || size_t(CityManager::CarSelect) >= m->Cars.size())
      return nullptr;
    return m->Cars[size_t(CityManager::CarSelect)].get();
  }
  bool Walking() { return Shown(kPlayer); }
  float Speed() { return cd::VehicleController::StaticSpeed; }
  std::vector<AICharacter*> Gang() {
    std::vector<AICharacter*> out;
    engine().FindComponents(out);
    return out;
  }

  /// Stops the car and gets out with the hotkey; the walker stands beside the car after it.
  void StopAndGetOut() {
    input().SetAxis("Throttle", 0);
    input().SetAxis("Brake", 1);
    ASSERT_TRUE(PlayUntil([&] { return Speed() < 1; }, 8)) << "the car does not stop";
    input().SetAxis("Brake", 0);
    Frame();
    ASSERT_TRUE(Shown(kExitButton));
    PressKey("ExitCar");
    ASSERT_TRUE(Walking()) << "did not get out";
  }
  /// Turns the walker with the look stick until it faces `target` (a player's thumb doing it).
  bool TurnTo(cd::Vec3 target, double seconds = 3) {
    const bool done = PlayUntil(
        [&] {
          const float err = HeadingError(target);
          input().SetAxis("LookX", std::clamp(err / 6.0f, -1.0f, 1.0f));
          return std::abs(err) < 0.3f;
        },
        seconds);
    input().SetAxis("LookX", 0);
    return done;
  }
  /// Degrees the walker has to turn right to face `target`.
  float HeadingError(cd::Vec3 target) {
    const cd::GameObject* p = Player();
    const cd::Vec3 f = p->Forward(), d = target - p->Position();
    const float want = std::atan2(d.x, d.z) * 57.29578f, have = std::atan2(f.x, f.z) * 57.29578f;
    float e = want - have;
    while (e > 180) e -= 360;
    while (e < -180) e += 360;
    return e;
  }
  /// Walks straight ahead on the move stick until `done` or `seconds`.
  bool WalkUntil(const std::function<bool()>& done, double seconds, float stick = 1) {
    input().SetAxis("Vertical", stick);
    const bool ok = PlayUntil(done, seconds);
    input().SetAxis("Vertical", 0);
    Frame();
    return ok;
  }

  fs::path dataDir;
  std::unique_ptr<Game> game;
  std::function<void()> each;   // run before every frame (a watcher)
  unsigned long long seed = 5;  // of the game's random numbers (clothes, gang behaviour)
};

}  // namespace city
