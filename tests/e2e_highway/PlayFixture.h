#pragma once
// The whole game as the runner starts it, played in-process: the real build list and level data,
// stored settings in a folder of the test's own, the bot at the wheel on a fixed seed, and frames
// of 1/60 s. Helpers read labels and flags by object path the way a player reads the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include "Scripts/CityManager.h"
#include "app/Autopilot.h"
#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

namespace e2e {

namespace fs = std::filesystem;

constexpr int kMenu = 1;
constexpr int kPlateHighway = 2;
constexpr int kPooledHighway = 3;
constexpr double kStep = 1.0 / 60.0;
constexpr unsigned long long kSeed = 7;

/// Nearest whole number with halves to even, as the game stores records.
inline int StoredRound(double v) {
  return int(std::nearbyint(v));
}

/// Where pictures and other keepsakes of a run go: ${CD_BINARY_DIR}/screenshots.
inline fs::path KeepDir() {
  const char* bin = std::getenv("CD_BINARY_DIR");
  const fs::path dir = fs::path(bin ? bin : ".") / "screenshots";
  fs::create_directories(dir);
  return dir;
}

struct PlayFixture : ::testing::Test {
  void SetUp() override {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    dataDir = fs::temp_directory_path() /
              ("cd_e2e_highway_" + std::to_string(getpid()) + "_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dataDir);
    StartGame();
  }
  void TearDown() override {
    game.reset();
    cd::GameState::ResetAll();
    fs::remove_all(dataDir);
  }

  /// A fresh start of the app on the same data folder (the game state starts empty again).
  void StartGame() {
    game.reset();
    cd::GameState::ResetAll();
    GameOptions o;
    o.headless = true;
    o.dataDir = dataDir.string();
    o.levelsDir = CD_SOURCE_DIR "/levels";
    o.seed = kSeed;
    game = std::make_unique<Game>(o);
    ASSERT_TRUE(game->Ok()) << game->Error();
    autopilot = std::make_unique<Autopilot>(kSeed);
  }

  cd::EngineRunner& engine() { return game->engine; }
  cd::StoredSettings& store() { return game->store(); }

  /// One frame; the bot sets the driving axes first while `botDrives` is on.
  void Frame() {
    if (botDrives) autopilot->Drive(engine(), game->input());
    game->Frame(kStep);
    ASSERT_TRUE(engine().SceneOk()) << game->SceneFailure();
  }
  /// Frames until `done` holds (checked after each frame) or `maxFrames` have run; true if it held.
  bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      Frame();
      if (::testing::Test::HasFatalFailure()) return false;
      if (done()) return true;
    }
    return false;
  }
  void Run(int frames) {
    for (int i = 0; i < frames && !::testing::Test::HasFatalFailure(); ++i) Frame();
  }

  cd::GameObject* At(const std::string& path) { return engine().FindPath(path); }
  bool Active(const std::string& path) {
    cd::GameObject* o = At(path);
    return o && o->ActiveInScene();
  }
  std::string Text(const std::string& path) {
    cd::GameObject* o = At(path);
    const cd::Label* l = o ? o->GetComponent<cd::Label>() : nullptr;
    return l ? l->text : "(no label at " + path + ")";
  }
  /// Taps the button at `path` the way a finger does, at its centre on a 1920x1080 screen; fails
  /// when the button is not on screen, cannot be pressed, or something else lies over it.
  void Tap(const std::string& path) {
    cd::GameObject* o = At(path);
    ASSERT_TRUE(o && o->ActiveInScene()) << "no button on screen at " << path;
    cd::Button* b = o->GetComponent<cd::Button>();
    ASSERT_TRUE(b && b->interactable) << path;
    cd::UiSystem& ui = game->ui();
    ui.Layout(1920, 1080);
    const cd::Vec2 centre = o->GetComponent<cd::UiRect>()->screenRect.Centre();
    const cd::UiElement* top = ui.HitTest(centre);
    ASSERT_EQ(top, b) << path << " is covered by "
                      << (top ? top->gameObject().Path() : std::string("nothing that takes a tap"));
    ui.PointerDown(centre);
    ui.PointerUp(centre);
  }
  /// The car the level manager switched on.
  cd::GameObject* PlayerCar() {
    CityManager* m = engine().FindComponent<CityManager>();
    if (!m || CityManager::CarSelect < 0 || size_t(CityManager::CarSelect) >= m->Cars.size())
      return nullptr;
    return m->Cars[size_t(CityManager::CarSelect)].get();
  }
  bool CrashPanelUp() { return Active("/Canvas/CrashPanel"); }

  /// Stops the bot and steers for the fence on the car's own side of the road, full throttle:
  /// the quickest sure way to end a run.
  void SteerIntoFence() {
    botDrives = false;
    cd::GameObject* car = PlayerCar();
    ASSERT_NE(car, nullptr);
    cd::Input& in = game->input();
    in.SetAxis("Steering", car->Position().x >= 0 ? 0.6f : -0.6f);
    in.SetAxis("Throttle", 1);
    in.SetAxis("Brake", 0);
    in.SetAxis("Handbrake", 0);
  }
  /// Drives with the bot for at most `seconds` of game time; if no crash came by then, steers
  /// into the fence. True once the crash panel is up.
  bool DriveUntilCrash(double seconds) {
    botDrives = true;
    if (RunUntil([&] { return CrashPanelUp(); }, int(seconds / kStep))) return true;
    SteerIntoFence();
    return RunUntil([&] { return CrashPanelUp(); }, 600);
  }

  fs::path dataDir;
  std::unique_ptr<Game> game;
  std::unique_ptr<Autopilot> autopilot;
  bool botDrives = true;
};

}  // namespace e2e
