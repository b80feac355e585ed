// The parking levels of the build: each starts with its bay empty, the autopilot parks in every
// one, and the parking list opens the levels one by one as they are won, across restarts of the
// app.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/common/Runner.h"
#include "ParkingFixture.h"
#include "Scripts/PlayerTime.h"
#include "platform/level/Level.h"
#include "platform/ui/Label.h"

namespace {

using ParkingLevels = ParkingGame;

TEST_F(ParkingLevels, EachStartsWithTheHudAndNothingInItsBay) {
  Start();
  for (int scene : kParking) {
    Open(scene);
    // The level manager, the clock and the in-car display, as in every driving level.
    EXPECT_NE(Get<CityManager>("/Level"), nullptr) << scene;
    EXPECT_NE(Get<PlayerTime>("/Level"), nullptr) << scene;
    EXPECT_TRUE(Shown("/Canvas/Speed")) << scene;
    EXPECT_TRUE(Shown("/Canvas/Controls/Gas")) << scene;
    ParkComplete* spot = Get<ParkComplete>(kVolume);
    ASSERT_NE(spot, nullptr) << scene;
    EXPECT_EQ(spot->ParkWinPanel.get(), At(kWinPanel)) << scene;
    // Anything in the bay's volume wins: left alone for a while, the level must not.
    Play(3.0);
    EXPECT_FALSE(Shown(kWinPanel)) << "scene " << scene << " is won before anyone drives";
    EXPECT_EQ(game->store().GetInt("RaceComplete"), 0) << scene;
  }
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

// The parking list of the real menu against the real build list, for every progress value: a
// button can be tapped when it is the first level or when the scene just before its level has
// been completed, and the levels follow one another in the build, so completing one opens exactly
// the next.
TEST_F(ParkingLevels, TheListFollowsTheProgressForEveryValue) {
  cd::BuildList build;
  std::string error;
  ASSERT_TRUE(cd::LoadBuildList(CD_SOURCE_DIR "/levels", build, error)) << error;
  Start();
  OpenParkingList();
  int scene[kParkingLevels] = {};
  for (int n = 0; n < kParkingLevels; ++n) {
    const std::string path = std::string(kList) + "/Level" + std::to_string(n + 1);
    const cd::Button* b = Get<cd::Button>(path);
    ASSERT_TRUE(b && b->onClick.size() == 1) << path;
    const std::string& call = b->onClick[0];
    ASSERT_EQ(call.rfind("/Menu:MenuManager.SelectSceneToLoad(", 0), 0u) << call;
    scene[n] = std::stoi(call.substr(call.find('(') + 1));
    ASSERT_LT(size_t(scene[n]), build.scenes.size()) << call;
    EXPECT_EQ(build.scenes[size_t(scene[n])], "parking_" + std::to_string(n + 1) + ".json");
    if (n > 0) {
      EXPECT_EQ(scene[n], scene[n - 1] + 1) << "the levels keep their order in the build";
    }
  }

  for (int progress = 0; progress <= scene[kParkingLevels - 1] + 2; ++progress) {
    game->store().SetInt("RaceComplete", progress);
    OpenParkingList();
    std::string expected;
    for (int n = 0; n < kParkingLevels; ++n) expected += n == 0 || progress >= scene[n] ? '1' : '0';
    EXPECT_EQ(Usable(), expected) << "RaceComplete " << progress;
  }
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(ParkingLevels, WinningEachInTurnOpensExactlyTheNextInTheList) {
  Start();
  OpenParkingList();
  EXPECT_EQ(Usable(), "10000") << "a fresh install opens the first level only";

  // The opponent race (scene 7) writes 8: the parking list has nothing below scene 11, so that
  // opens no parking level.
  game->store().SetInt("RaceComplete", 8);
  OpenParkingList();
  EXPECT_EQ(Usable(), "10000");

  const char* const expected[] = {"11000", "11100", "11110", "11111", "11111"};
  for (int n = 0; n < kParkingLevels; ++n) {
    Open(kParking[n]);
    Play(0.6);  // the level manager has found the car
    // Put the car in the bay as if it had been driven there.
    cd::GameObject* volume = At(kVolume);
    ASSERT_NE(volume, nullptr);
    PlayerCar()->SetPositionAndRotation(volume->Position(), volume->Rotation());
    Play(0.3);
    ASSERT_TRUE(Shown(kWinPanel)) << "level " << n + 1;
    EXPECT_EQ(game->store().GetInt("RaceComplete"), kParking[n] + 1);
    OpenParkingList();
    EXPECT_EQ(Usable(), expected[n]) << "after winning level " << n + 1;
  }

  // Winning the first level again lowers nothing.
  Open(kParking[0]);
  Play(0.6);
  PlayerCar()->SetPosition(At(kVolume)->Position());
  Play(0.3);
  EXPECT_EQ(game->store().GetInt("RaceComplete"), kParking[kParkingLevels - 1] + 1);
  OpenParkingList();
  EXPECT_EQ(Usable(), "11111");
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(ParkingLevels, TheWinPanelLeadsToTheNextLevelOrBackToTheMenu) {
  Start();
  for (int n = 0; n < kParkingLevels; ++n) {
    Open(kParking[n]);
    Play(0.6);
    PlayerCar()->SetPosition(At(kVolume)->Position());
    Play(0.3);
    ASSERT_TRUE(Shown(kWinPanel));
    Press("/Canvas/WinPanel/Box/Next");
    Arrive(n + 1 < kParkingLevels ? kParking[n + 1] : kMenu);
  }
  Open(kParking[2]);
  Play(0.6);
  PlayerCar()->SetPosition(At(kVolume)->Position());
  Play(0.3);
  Press("/Canvas/WinPanel/Box/Leave");
  Arrive(kMenu);
}

// The bot wins every level and ends up parked as a player would: inside the marked bay's lines,
// lined up with them.
TEST_F(ParkingLevels, TheAutopilotParksInEveryLevel) {
  Start();
  for (int scene : kParking) {
    Open(scene);
    ASSERT_TRUE(AutopilotParks(40)) << "scene " << scene << ": car at "
                                    << PlayerCar()->Position().x << ", "
                                    << PlayerCar()->Position().z;
    const cd::GameObject* bay = At("/ParkingSpot");
    const cd::GameObject* car = PlayerCar();
    const cd::Vec3 in = glm::inverse(bay->Rotation()) * (car->Position() - bay->Position());
    EXPECT_LT(std::abs(in.x), 0.5f) << "scene " << scene << ": off the middle of the bay";
    EXPECT_LT(std::abs(in.z), 1.5f) << "scene " << scene << ": not inside the bay";
    EXPECT_GT(glm::dot(car->Forward(), bay->Forward()), std::cos(glm::radians(12.0f)))
        << "scene " << scene << ": askew in the bay";
  }
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

// The runner with --autopilot wins the first level; a later run of the app finds the second
// level open in the parking list, and the third still locked.
TEST_F(ParkingLevels, AWinWithTheAutopilotOpensTheNextLevelAfterARestart) {
  const auto dir = DataDir();
  const std::string dump = (dir / "dump.json").string();
  const cd::test::RunnerOutcome run =
      cd::test::RunRunner("--headless --autopilot --scene " + std::to_string(kParking[0]) +
                          " --frames 900 --data-dir " + dir.string() + " --dump " + dump);
  const std::string& out = run.out;
  ASSERT_EQ(run.exitCode, 0) << out;
  EXPECT_EQ(out.find("error "), std::string::npos) << out;

  std::ifstream in(dump);
  const nlohmann::json state = nlohmann::json::parse(in);
  EXPECT_EQ(state["settings"]["RaceComplete"], kParking[0] + 1);
  bool won = false;
  for (const auto& o : state["objects"])
    if (o["path"] == kWinPanel) won = o["active"].get<bool>();
  EXPECT_TRUE(won) << "the win panel is up at the end of the run";

  Start(dir.string());
  OpenParkingList();
  EXPECT_EQ(Usable(), "11000");
  Press(std::string(kList) + "/Level2");
  Arrive(kParking[1]);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

}  // namespace
