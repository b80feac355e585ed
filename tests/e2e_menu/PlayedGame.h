#pragma once
// The whole game, started as the runner starts it, for tests that play the real scenes of the
// build: the main menu, its showroom and the levels it starts. Each test begins as a fresh start
// of the app (the game state reset, an empty log); a test that needs saved progress gives the
// game a data folder of its own.
//
//   Start();                          // in-memory settings; Start(DataDir()) to keep them
//   Open(kMenu);
//   Press("/Canvas/StartScreen/Play");
//   EXPECT_EQ(Text("/Canvas/CarSelect/Wallet/Coins"), "$10,000");
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "app/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/core/Operations.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/vehicle/VehicleController.h"

// Scene indices of the build (levels/build.json).
inline constexpr int kMenu = 1;
inline constexpr int kHighway = 2;
inline constexpr int kEndlessHighway = 3;

struct PlayedGame : ::testing::Test {
  void SetUp() override {
    cd::GameState::ResetAll();
    // The vehicle controller keeps the menu's choices outside the game state.
    cd::VehicleController::SetControlType(0);
    cd::VehicleController::SetPreset(cd::VehicleController::kNormal);
    cd::Log::Clear();
  }
  void TearDown() override {
    game.reset();
    cd::GameState::ResetAll();
  }

  /// Starts the game; with an empty `dataDir` the stored settings live in memory only.
  void Start(const std::string& dataDir = "") {
    GameOptions o;
    o.headless = true;
    o.dataDir = dataDir;
    o.levelsDir = CD_SOURCE_DIR "/levels";
    game = std::make_unique<Game>(o);
    ASSERT_TRUE(game->Ok()) << game->Error();
  }
  /// Ends the game as closing the app does: objects gone, settings written to the data folder.
  void Close() { game.reset(); }

  /// A fresh, empty folder for this test (under the system's temporary folder).
  std::filesystem::path DataDir() const {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto dir = std::filesystem::temp_directory_path() /
               ("cd_e2e_menu_" + std::to_string(getpid()) + "_" +
                std::string(info->test_suite_name()) + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }

  cd::EngineRunner& engine() { return game->engine; }

  /// Loads a scene of the build and plays its first frame.
  void Open(int scene) {
    ASSERT_TRUE(engine().LoadSceneNow(scene)) << game->SceneFailure();
    game->Frame(kStep);
  }
  /// Plays `seconds` of real time in frames of `step` seconds.
  void Play(double seconds, double step = kStep) {
    for (int i = 0; i < int(seconds / step + 0.5); ++i) game->Frame(step);
  }
  /// One frame: what a button asked for (a scene load) takes effect at its end.
  void Frame() { game->Frame(kStep); }
  /// After a button asked for a scene: the frame that loads it and the new scene's first frame,
  /// in which its scripts start (the level switches its cars, the menu picks its screen).
  void Arrive(int scene) {
    Frame();
    ASSERT_EQ(engine().SceneIndex(), scene);
    Frame();
  }

  /// Calls a button operation by its written form, as a button of the level data does.
  void Call(const std::string& operation) {
    EXPECT_TRUE(cd::CallOperation(engine(), operation)) << operation;
  }
  /// Taps the button at `path` as a player's finger does, at its centre on a 1920x1080 screen;
  /// fails when the button is not on screen or something else lies over it.
  void Press(const std::string& path) {
    cd::Button* button = Get<cd::Button>(path);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->gameObject().ActiveInScene()) << path << " is not on screen";
    cd::UiSystem& ui = game->ui();
    ui.Layout(1920, 1080);
    const cd::Vec2 centre = button->gameObject().GetComponent<cd::UiRect>()->screenRect.Centre();
    const cd::UiElement* top = ui.HitTest(centre);
    ASSERT_EQ(top, button) << path << " is covered by "
                           << (top ? top->gameObject().Path()
                                   : std::string("nothing that takes a tap"));
    ui.PointerDown(centre);
    ui.PointerUp(centre);
  }

  /// The object at `path`; nullptr (and a failed check) when the scene has none.
  cd::GameObject* At(const std::string& path) {
    cd::GameObject* o = engine().FindPath(path);
    EXPECT_NE(o, nullptr) << "no object at " << path;
    return o;
  }
  /// The component of kind T on the object at `path`; nullptr (and a failed check) if none.
  template <class T>
  T* Get(const std::string& path) {
    cd::GameObject* o = At(path);
    T* c = o ? o->GetComponent<T>() : nullptr;
    EXPECT_TRUE(!o || c) << path << " has no " << T::kTypeName;
    return c;
  }
  /// The text of the label at `path`.
  std::string Text(const std::string& path) {
    const cd::Label* label = Get<cd::Label>(path);
    return label ? label->text : std::string("<no label>");
  }
  /// True if the object at `path` is switched on, with all its parents: what a player can see.
  bool Shown(const std::string& path) {
    const cd::GameObject* o = At(path);
    return o && o->ActiveInScene();
  }

  /// Lines of the debug log with this exact text.
  static int LogLines(std::string_view text) {
    int n = 0;
    for (const cd::LogLine& l : cd::Log::Lines()) n += l.text == text;
    return n;
  }

  static constexpr double kStep = 1.0 / 60;
  std::unique_ptr<Game> game;
};
