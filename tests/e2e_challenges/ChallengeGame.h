#pragma once
// The whole game as the runner starts it, for the challenge levels: the real build list and level
// data, stored settings in a folder of the test's own (so that a restart of the app keeps them),
// the route bot at the wheel, frames of 1/60 s, and a hidden window (SDL's offscreen driver) that
// draws only when a picture is taken, so that the drives in between run headless-fast.
//
//   Open(kTimedRace1);
//   ASSERT_TRUE(PlayUntil([&] { return Shown("/Canvas/RaceWon"); }, 60));
//   const Picture won = Shoot("timed_race_won.png");   // kept in ${CD_BINARY_DIR}/screenshots
//   Restart();   // a fresh start of the app on the same data
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/Game.h"
#include "app/RouteAutopilot.h"
#include "platform/app_platform/Display.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/render/Renderer.h"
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
constexpr int kWidth = 1280, kHeight = 720;

struct Rgb {
  float r = 0, g = 0, b = 0;
  float Brightness() const { return (r + g + b) / 3; }
};

/// A drawn frame, read back from the window.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;

  /// The share of pixels in the rectangle (fractions of the picture, top-left origin) for which
  /// `pick` holds.
  template <class F>
  float Share(float x0, float y0, float x1, float y1, F pick) const {
    int n = 0, hit = 0;
    for (int y = int(y0 * h); y < int(y1 * h); ++y)
      for (int x = int(x0 * w); x < int(x1 * w); ++x, ++n) {
        const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
        hit += pick(Rgb{p[0] / 255.f, p[1] / 255.f, p[2] / 255.f}) ? 1 : 0;
      }
    return n ? float(hit) / float(n) : 0;
  }
};

inline bool White(Rgb c) {
  return c.Brightness() > 0.88f;
}
inline bool Green(Rgb c) {
  return c.g > 0.6f && c.r < 0.4f && c.b < 0.6f;
}
inline bool Red(Rgb c) {
  return c.r > 0.7f && c.g < 0.45f && c.b < 0.35f;
}
inline bool Amber(Rgb c) {
  return c.r > 0.75f && c.g > 0.45f && c.g < 0.85f && c.b < 0.3f;
}
inline bool SkyBlue(Rgb c) {
  return c.b > c.r + 0.08f && c.b > 0.5f;
}

struct ChallengeGame : ::testing::Test {
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir =
        fs::temp_directory_path() / ("cd_e2e_challenges_" + std::to_string(getpid()) + "_" +
                                     std::string(info->test_suite_name()) + "_" + info->name());
    fs::remove_all(dataDir);
    Restart();
  }
  void TearDown() override {
    CloseGame();
    cd::GameState::ResetAll();
    cd::VehicleController::SetPreset(cd::VehicleController::kNormal);
    fs::remove_all(dataDir);
  }

  /// A fresh start of the app on the same data folder: the game state starts empty again, the
  /// stored settings are read back from the folder.
  void Restart() {
    CloseGame();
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
    ASSERT_TRUE(game->OpenDisplay(/*hidden=*/true, kWidth, kHeight))
        << "no OpenGL window (the test environment sets SDL_VIDEODRIVER=offscreen)";
    engine().RemoveSubsystem(game->renderer());
  }
  void CloseGame() {
    if (game && game->renderer()) engine().AddSubsystem(game->renderer());
    game.reset();
  }

  /// Draws the scene as it stands, keeps it as ${CD_BINARY_DIR}/screenshots/`file` and returns it.
  Picture Shoot(const std::string& file) {
    const char* bin = std::getenv("CD_BINARY_DIR");
    const fs::path dir = fs::path(bin && *bin ? bin : ".") / "screenshots";
    fs::create_directories(dir);
    Picture p;
    EXPECT_TRUE(game->renderer()->RenderToPng((dir / file).string())) << file;
    EXPECT_TRUE(game->display()->ReadPixels(p.rgba));
    p.w = game->display()->Width();
    p.h = game->display()->Height();
    if (p.rgba.size() < size_t(p.w) * size_t(p.h) * 4) {
      ADD_FAILURE() << "no picture for " << file;
      p.rgba.assign(size_t(p.w) * size_t(p.h) * 4, 0);
    }
    return p;
  }

  cd::EngineRunner& engine() { return game->engine; }
  cd::StoredSettings& store() { return game->store(); }
  int32_t Stored(const char* key) { return store().GetInt(key); }

  /// Loads a scene of the build now.
  void Open(int scene) { ASSERT_TRUE(engine().LoadSceneNow(scene)) << game->SceneFailure(); }
  /// One frame; the bot sets the driving axes first while `botDrives` is on.
  void Frame() {
    if (botDrives) bot.Drive(engine(), game->input());
    game->Frame(kStep);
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
