#pragma once
// The whole game as the runner starts it, for the challenge levels: the real build list and level
// data, stored settings in a folder of the test's own (so that a restart of the app keeps them),
// the route bot at the wheel, frames of 1/60 s.
//
//   Open(kTimedRace1);
//   ASSERT_TRUE(DriveUntil([&] { return Shown("/Canvas/RaceWon"); }, 60));
//   Restart();   // a fresh start of the app on the same data
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/Game.h"
#include "app/RouteAutopilot.h"
#include "platform/core/Engine.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/VehicleController.h"

namespace challenges {

namespace fs = std::filesystem;

// Scene indices of the build (levels/build.json).
constexpr int kMenu = 1;
constexpr int kDriftPoints = 5;
constexpr int kDriftCoins = 6;
constexpr int kOpponentRace = 7;
constexpr int kTimedRace1 = 8;
constexpr double kStep = 1.0 / 60;

struct ChallengeGame : ::testing::Test {
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir = fs::temp_directory_path() /
              ("cd_e2e_challenges_" + std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(dataDir);
    Restart();
  }
  void TearDown() override {
    game.reset();
    cd::GameState::ResetAll();
    cd::VehicleController::SetPreset(cd::VehicleController::kNormal);
    fs::remove_all(dataDir);
  }

  /// A fresh start of the app on the same data folder: the game state starts empty again, the
  /// stored settings are read back from the folder.
  void Restart() {
    game.reset();
    cd::GameState::ResetAll();
    cd::VehicleController::SetPreset(cd::VehicleController::kNormal);
    cd::Log::Clear();
    GameOptions o;
    o.headless = true;
    o.dataDir = dataDir.string();
    o.levelsDir = CD_SOURCE_DIR "/levels";
    game = std::make_unique<Game>(o);
    ASSERT_TRUE(game->Ok()) << game->Error();
    bot = RouteAutopilot{};
  }

  cd::Engine& engine() { return game->engine; }
  cd::StoredSettings& store() { return game->store(); }
  int32_t Stored(const char* key) { return store().GetInt(key); }

  /// Loads a scene of the build now.
  void Open(int scene) { ASSERT_TRUE(engine().LoadSceneNow(scene)) << game->SceneFailure(); }
  /// One frame; the bot sets the driving axes first while `botDrives` is on.
  void Frame() {
    if (botDrives) bot.Drive(engine(), game->input());
    engine().Frame(kStep);
    ASSERT_TRUE(engine().SceneOk()) << game->SceneFailure();
  }
  void Play(double seconds) {
    for (int i = 0; i < int(seconds / kStep + 0.5) && !HasFatalFailure(); ++i) Frame();
  }
  /// Frames until `done` holds (checked after each frame), for at most `seconds` of play.
  bool PlayUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < int(seconds / kStep); ++i) {
      Frame();
      if (HasFatalFailure()) return false;
      if (done()) return true;
    }
    return false;
  }

  bool Shown(const std::string& path) {
    const cd::GameObject* o = engine().FindPath(path);
    return o && o->ActiveInScene();
  }
  std::string Text(const std::string& path) {
    const cd::GameObject* o = engine().FindPath(path);
    const cd::Label* l = o ? o->GetComponent<cd::Label>() : nullptr;
    return l ? l->text : "(no label at " + path + ")";
  }
  int ErrorLines() const { return cd::Log::Count(cd::LogLevel::Error, ""); }

  fs::path dataDir;
  std::unique_ptr<Game> game;
  RouteAutopilot bot;
  bool botDrives = true;
};

}  // namespace challenges
