// What a player meets first, through the runner as a player's keys and taps reach it: Esc and P
// pause and resume a level, Esc closes the menu's open panel, and the choices in force are marked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "tests/common/Runner.h"

namespace fs = std::filesystem;

namespace {

struct Played {
  int exitCode = -1;
  std::string out;
  nlohmann::json dump;
};

class FrontEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cd_front_" + std::to_string(getpid()) + "_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Plays `scene` headless for `frames` frames with these events; a fresh data folder each time.
  Played Play(int scene, int frames, const std::string& events) {
    const fs::path data = dir_ / ("data" + std::to_string(runs_));
    const fs::path ev = dir_ / ("events" + std::to_string(runs_) + ".json");
    const fs::path dump = dir_ / ("dump" + std::to_string(runs_) + ".json");
    ++runs_;
    std::ofstream(ev) << events;
    const cd::test::RunnerOutcome run = cd::test::RunRunner(
        "--headless --dt 0.02 --scene " + std::to_string(scene) + " --frames " +
        std::to_string(frames) + " --data-dir " + data.string() + " --events " + ev.string() +
        " --dump " + dump.string());
    Played r;
    r.exitCode = run.exitCode;
    r.out = run.out;
    if (std::ifstream in(dump); in) r.dump = nlohmann::json::parse(in, nullptr, false);
    return r;
  }

  static bool Active(const Played& r, const std::string& path) {
    if (!r.dump.is_object()) return false;
    for (const auto& o : r.dump["objects"])
      if (o["path"] == path) return o["active"].get<bool>();
    ADD_FAILURE() << "no object " << path << " in the dump";
    return false;
  }

  fs::path dir_;
  int runs_ = 0;
};

constexpr int kPlates = 2;  // the plate highway
constexpr int kMenu = 1;

// Into the showroom from the start screen.
const char* const kEnterMenu = R"js({"frame": 5, "press": "/Canvas/StartScreen/Play"})js";

TEST_F(FrontEnd, EscAndPPauseALevelAndResumeIt) {
  for (const char* key : {"Escape", "P"}) {
    SCOPED_TRACE(key);
    const std::string k = std::string("\"key\": \"") + key + "\"";
    const Played paused = Play(kPlates, 40, "[{\"frame\": 20, " + k + "}]");
    ASSERT_EQ(paused.exitCode, 0) << paused.out;
    EXPECT_EQ(paused.out.find("error "), std::string::npos) << paused.out;
    EXPECT_TRUE(Active(paused, "/Canvas/PausePanel"));

    // The second press resumes instead of pausing again: the pause button is under the panel.
    const Played resumed =
        Play(kPlates, 60, "[{\"frame\": 20, " + k + "}, {\"frame\": 40, " + k + "}]");
    ASSERT_EQ(resumed.exitCode, 0) << resumed.out;
    EXPECT_FALSE(Active(resumed, "/Canvas/PausePanel"));
  }
}

TEST_F(FrontEnd, EscClosesTheTopmostMenuPanelOnly) {
  // Settings: one panel, one press.
  const Played settings = Play(kMenu, 30, std::string("[") + kEnterMenu + R"js(,
    {"frame": 10, "press": "/Canvas/CarSelect/SettingsButton"},
    {"frame": 20, "key": "Escape"}])js");
  ASSERT_EQ(settings.exitCode, 0) << settings.out;
  EXPECT_FALSE(Active(settings, "/Canvas/Settings"));
  EXPECT_TRUE(Active(settings, "/Canvas/CarSelect"));

  // The driving-style panel over the level lists: the first press closes it, the lists stay; the
  // second closes the lists.
  const std::string nested = std::string("[") + kEnterMenu + R"js(,
    {"frame": 10, "press": "/Canvas/CarSelect/Car0Buttons/Play"},
    {"frame": 14, "press": "/Canvas/CarSelect/Levels/Box/City"},
    {"frame": 20, "key": "Escape"})js";
  const Played once = Play(kMenu, 30, nested + "]");
  ASSERT_EQ(once.exitCode, 0) << once.out;
  EXPECT_FALSE(Active(once, "/Canvas/DriveMode"));
  EXPECT_TRUE(Active(once, "/Canvas/CarSelect/Levels"));
  const Played twice = Play(kMenu, 40, nested + R"js(, {"frame": 30, "key": "Escape"}])js");
  EXPECT_FALSE(Active(twice, "/Canvas/CarSelect/Levels"));
  EXPECT_TRUE(Active(twice, "/Canvas/CarSelect"));
  EXPECT_EQ(twice.dump["scene"], kMenu) << "no level was started";
}

TEST_F(FrontEnd, TheChoicesInForceAreMarked) {
  const std::string S = "/Canvas/Settings/Box/";
  const std::string P = "/Canvas/CarSelect/Paint/";
  // Fresh: buttons, soft shadows, normal driving and the car's own paint are in force.
  const Played fresh = Play(kMenu, 20, std::string("[") + kEnterMenu + R"js(,
    {"frame": 10, "press": "/Canvas/CarSelect/SettingsButton"}])js");
  ASSERT_EQ(fresh.exitCode, 0) << fresh.out;
  for (const char* on : {"Buttons", "High", "Normal"})
    EXPECT_TRUE(Active(fresh, S + on + "/Chosen")) << on;
  for (const char* off : {"Wheel", "Low", "Sport", "DriftStyle"})
    EXPECT_FALSE(Active(fresh, S + off + "/Chosen")) << off;
  EXPECT_TRUE(Active(fresh, P + "Stock/Chosen"));
  EXPECT_TRUE(Active(fresh, P + "Wheel1/Chosen"));

  const Played chosen = Play(kMenu, 40, std::string("[") + kEnterMenu + R"js(,
    {"frame": 10, "press": "/Canvas/CarSelect/Paint/Body6"},
    {"frame": 11, "press": "/Canvas/CarSelect/Paint/Wheel3"},
    {"frame": 12, "press": "/Canvas/CarSelect/SettingsButton"},
    {"frame": 15, "press": "/Canvas/Settings/Box/Wheel"},
    {"frame": 16, "press": "/Canvas/Settings/Box/Low"},
    {"frame": 17, "press": "/Canvas/Settings/Box/Sport"},
    {"frame": 22, "call": "MenuManager.SceneNumber(2)"}])js");
  ASSERT_EQ(chosen.exitCode, 0) << chosen.out;
  for (const char* on : {"Wheel", "Low", "Sport"})
    EXPECT_TRUE(Active(chosen, S + on + "/Chosen")) << on;
  for (const char* off : {"Buttons", "High", "Normal", "DriftStyle"})
    EXPECT_FALSE(Active(chosen, S + off + "/Chosen")) << off;
  EXPECT_TRUE(Active(chosen, P + "Body6/Chosen"));
  EXPECT_FALSE(Active(chosen, P + "Stock/Chosen"));
  EXPECT_TRUE(Active(chosen, P + "Wheel3/Chosen"));
  EXPECT_FALSE(Active(chosen, P + "Wheel1/Chosen"));
  // The driving-style panel shows the same style.
  EXPECT_TRUE(Active(chosen, "/Canvas/DriveMode/Box/Sport/Chosen"));
  EXPECT_FALSE(Active(chosen, "/Canvas/DriveMode/Box/Normal/Chosen"));
}

TEST_F(FrontEnd, ARefusedPurchaseSaysSoForAWhile) {
  // The starting wallet cannot pay for the last car.
  const std::string buy = std::string("[") + kEnterMenu + R"js(,
    {"frame": 10, "call": "MenuManager.SelectCar(3)"},
    {"frame": 12, "press": "/Canvas/CarSelect/Car3Buttons/Lock/Buy"}])js";
  const Played soon = Play(kMenu, 30, buy);
  ASSERT_EQ(soon.exitCode, 0) << soon.out;
  EXPECT_TRUE(Active(soon, "/Canvas/CarSelect/NotEnoughCoins"));
  EXPECT_TRUE(Active(soon, "/Canvas/CarSelect/Car3Buttons/Lock")) << "nothing was bought";
  const Played later = Play(kMenu, 12 + 150, buy);  // three seconds on
  EXPECT_FALSE(Active(later, "/Canvas/CarSelect/NotEnoughCoins"));
}

TEST_F(FrontEnd, SlowMotionShowsItsSignUntilResumed) {
  const std::string slow = R"js([{"frame": 10, "press": "/Canvas/PauseButton"},
    {"frame": 12, "press": "/Canvas/PausePanel/Box/SlowMotion"})js";
  const Played slowed = Play(kPlates, 30, slow + "]");
  ASSERT_EQ(slowed.exitCode, 0) << slowed.out;
  EXPECT_TRUE(Active(slowed, "/Canvas/SlowMotion"));
  // Paused from slow motion and resumed: full speed, no sign.
  const Played resumed = Play(kPlates, 50, slow + R"js(, {"frame": 20, "key": "Escape"},
    {"frame": 30, "key": "Escape"}])js");
  EXPECT_FALSE(Active(resumed, "/Canvas/PausePanel"));
  EXPECT_FALSE(Active(resumed, "/Canvas/SlowMotion"));
}

TEST_F(FrontEnd, TheStartupKeepsAScreenUpUntilTheMenuOrTheRetryPanel) {
  // Half a second after the loading panel closes, before the check: "Connecting..." is up.
  const Played between = Play(0, 275, "[]");
  ASSERT_EQ(between.exitCode, 0) << between.out;
  EXPECT_EQ(between.dump["scene"], 0);
  EXPECT_FALSE(Active(between, "/Canvas/LoadingPanel"));
  EXPECT_TRUE(Active(between, "/Canvas/ConnectingPanel"));
  // Without the network the retry panel takes its place.
  const Played off = Play(0, 350, R"js([{"frame": 1, "network": "off"}])js");
  EXPECT_TRUE(Active(off, "/Canvas/RetryPanel"));
  EXPECT_FALSE(Active(off, "/Canvas/ConnectingPanel"));
}

TEST_F(FrontEnd, AKeyEventNamesAKeySdlKnows) {
  const Played r = Play(kMenu, 1, R"js([{"frame": 1, "key": "Escap"}])js");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("/0: expected \"key\": an SDL key name"), std::string::npos) << r.out;
}

}  // namespace
