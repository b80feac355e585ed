// One highway run from the menu and back, as a player plays it: start the plate highway from the
// menu, drive, crash, read the crash panel, continue after the advert, crash again, leave for the
// menu and look at the statistics. The bot drives on a fixed seed, so every run is the same.
#include <cmath>
#include <cstdio>
#include <string>

#include "Scripts/Highway/CarCrash.h"
#include "Scripts/Highway/PlateSpawn.h"
#include "Scripts/PlayerTime.h"
#include "platform/core/Operations.h"
#include "tests/e2e_highway/PlayFixture.h"

namespace e2e {
namespace {

const std::string kBox = "/Canvas/CrashPanel/Box/";

std::string ExpectedTimeTaken(int minutes, int seconds) {
  const std::string m = std::to_string(minutes), s = std::to_string(seconds);
  if (minutes == 0) return "Time Taken: " + s + " seconds";
  if (seconds == 0) return "Time Taken: " + m + " minutes";
  return "Time Taken: " + m + " minutes " + s + " seconds";
}

/// "52.3 M" → 52.3; NaN when the text is no distance.
double Metres(const std::string& text) {
  double v = 0;
  char unit[4] = {};
  return std::sscanf(text.c_str(), "%lf %3s", &v, unit) == 2 && std::string(unit) == "M" ? v : NAN;
}

/// What the crash panel and the game said at the moment of a crash.
struct CrashSeen {
  int minutes = 0, seconds = 0;
  std::string timeTaken;
  double distance = 0;  // the level manager's distance label at the crash
  float topSpeed = 0;   // the level manager's highest speed at the crash
};

struct HighwayRun : PlayFixture {
  /// Drives until the crash (the bot for `botSeconds`, then into the fence), then checks the
  /// panel as it comes up. The crash happens in a frame's physics step, before that frame's
  /// clock and HUD move on, so it reports what the screen showed going into that frame.
  CrashSeen Crash(double botSeconds) {
    CrashSeen seen;
    botDrives = true;
    const int botFrames = int(botSeconds / kStep);
    for (int f = 0; f < botFrames + 600 && !CrashPanelUp() && !HasFatalFailure(); ++f) {
      if (f == botFrames) SteerIntoFence();
      seen.minutes = PlayerTime::CurrentMinutes;
      seen.seconds = PlayerTime::CurrentSeconds;
      seen.distance = Metres(Text("/Canvas/DistanceBox/Distance"));
      seen.topSpeed = engine().FindComponent<CityManager>()->highestSpeed;
      Frame();
    }
    EXPECT_TRUE(CrashPanelUp()) << "the run never ended";
    if (!CrashPanelUp()) return seen;
    seen.timeTaken = Text(kBox + "TimeTaken");
    EXPECT_EQ(seen.timeTaken, ExpectedTimeTaken(seen.minutes, seen.seconds));
    EXPECT_EQ(Text(kBox + "TopSpeed"), Kmh(seen.topSpeed) + " KM/H");
    return seen;
  }
  /// Waits out the freeze and the count-up; checks that the count never goes down.
  void CountUp(const CrashSeen& seen) {
    int last = -1000000;
    bool frozen = false;
    const bool done = RunUntil(
        [&] {
          frozen = frozen || engine().time.timeScale == 0;
          const int shown = int(Metres(Text(kBox + "Distance")));
          EXPECT_GE(shown, last) << "the count-up went backwards";
          last = shown;
          return !PlayerCar()->GetComponent<CarCrash>()->Crashed;
        },
        int(3.5 / kStep));
    ASSERT_TRUE(done) << "the count-up took more than three seconds";
    EXPECT_TRUE(frozen) << "the game did not freeze after the crash";
    EXPECT_EQ(engine().time.timeScale, 0);
    EXPECT_EQ(Text(kBox + "Distance"), std::to_string(StoredRound(seen.distance)) + " M");
    EXPECT_FLOAT_EQ(CarCrash::ContinueDistance, float(seen.distance));
  }
  static std::string Kmh(float kmh) { return std::to_string(int(std::lround(kmh))); }
};

TEST_F(HighwayRun, FromTheMenuThroughTwoCrashesAndAContinueBackToTheStatistics) {
  // 1. The menu starts the plate highway.
  ASSERT_TRUE(engine().LoadSceneNow(kMenu));
  Run(90);
  cd::CallOperation(engine(), "/Canvas/StartScreen:GameObject.SetActive(false)");
  ASSERT_TRUE(cd::CallOperation(engine(),
                                "MenuManager.SceneNumber(" + std::to_string(kPlateHighway) + ")"));
  ASSERT_TRUE(cd::CallOperation(engine(), "MenuManager.DriveModeWithSceneLoad(0)"));
  ASSERT_TRUE(RunUntil([&] { return engine().SceneIndex() == kPlateHighway; }, 10));
  Frame();  // the level's activation
  cd::GameObject* car = PlayerCar();
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(PlateSpawn::CurrentCar.get(), car);
  EXPECT_EQ(car->name, "Car0");
  int plates = 0;
  for (const cd::GameObject* r : engine().Roots()) plates += r->name == "Plate";
  EXPECT_GE(plates, 1) << "the plate road lays its first plate on activation";
  const float startZ = car->Position().z;
  Frame();
  EXPECT_EQ(Text("/Canvas/ClockBox/Clock"), "0:00");
  EXPECT_EQ(Text("/Canvas/DistanceBox/Distance"), "0.0 M");

  // 2. While driving, the distance follows the car and the top speed only rises.
  float top = 0;
  RunUntil(
      [&] {
        const double shown = Metres(Text("/Canvas/DistanceBox/Distance"));
        EXPECT_NEAR(shown, car->Position().z - startZ, 0.051);
        // The plate road's own readout counts from the same start (in whole numbers).
        int plateRoad = 0;
        EXPECT_EQ(
            std::sscanf(Text("/Canvas/TotalDistance").c_str(), "Total Distance: %d KM", &plateRoad),
            1);
        EXPECT_NEAR(plateRoad, shown, 0.55);
        const float best = engine().FindComponent<CityManager>()->highestSpeed;
        EXPECT_GE(best, top);
        top = best;
        return engine().time.levelTime > 6;
      },
      600);
  EXPECT_GT(top, 40) << "the bot should be well under way after six seconds";
  EXPECT_NE(Text("/Canvas/Speed"), "0 KM/H");

  // 3. The plates laid and removed on the way are the road test's (RoadTest.cpp).
  // 4. The first crash: panel, time, top speed and, after the count-up, the records.
  const CrashSeen first = Crash(60);
  ASSERT_TRUE(CrashPanelUp());
  EXPECT_GT(first.distance, 50) << "the bot should get some way down the road";
  EXPECT_EQ(store().GetInt("HighSpeed"), StoredRound(first.topSpeed));
  EXPECT_TRUE(Active(kBox + "NewHighSpeed"));
  CountUp(first);
  const int run1 = StoredRound(first.distance);
  EXPECT_EQ(store().GetInt("TotalDistance"), run1);
  EXPECT_EQ(store().GetInt("RunnerHighestDistance"), run1);
  EXPECT_TRUE(Active(kBox + "NewHigh"));
  EXPECT_EQ(Text(kBox + "Usage"), "ONLY 2 USAGE REMAINING");
  const double firstLevelTime = engine().time.levelTime;

  // 5. Continue after the rewarded advert: the level reloads and goes on from the crash.
  cd::Log::Clear();
  Tap(kBox + "Continue");
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, "Rewarded ad requested."));
  EXPECT_EQ(CityManager::ContinueOrNot, 1);
  EXPECT_NEAR(PlayerTime::ContinueTime, firstLevelTime, 1e-3);
  ASSERT_TRUE(RunUntil([&] { return !CrashPanelUp(); }, 30)) << "the level was not reloaded";
  EXPECT_EQ(engine().SceneIndex(), kPlateHighway);
  for (int i = 0; i < 5; ++i) {
    Frame();
    EXPECT_NEAR(Metres(Text("/Canvas/DistanceBox/Distance")), CarCrash::ContinueDistance, 3.0)
        << "frame " << i << " of the continued run";
  }
  EXPECT_GE(PlayerTime::CurrentMinutes * 60 + PlayerTime::CurrentSeconds,
            first.minutes * 60 + first.seconds);
  EXPECT_TRUE(RunUntil([&] { return Active("/Canvas/ResumePanel"); }, 20));

  // After the continue, the second crash reports the whole run and adds all of it to the lifetime
  // total again.
  const CrashSeen second = Crash(60);
  ASSERT_TRUE(CrashPanelUp());
  EXPECT_GT(second.distance, first.distance);
  EXPECT_GE(second.minutes * 60 + second.seconds, first.minutes * 60 + first.seconds);
  const int bestSpeed = StoredRound(first.topSpeed);
  EXPECT_EQ(store().GetInt("HighSpeed"),
            second.topSpeed > float(bestSpeed) ? StoredRound(second.topSpeed) : bestSpeed);
  CountUp(second);
  const int run2 = StoredRound(second.distance);
  EXPECT_EQ(store().GetInt("TotalDistance"), run1 + run2);
  EXPECT_EQ(store().GetInt("RunnerHighestDistance"), run2);
  EXPECT_EQ(Text(kBox + "Usage"), "ONLY 1 USAGE REMAINING");

  // 6. Leave for the menu: an interstitial is asked for and the statistics show the records.
  cd::Log::Clear();
  Tap(kBox + "Leave");
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, "Interstitial ad requested."));
  ASSERT_TRUE(RunUntil([&] { return engine().SceneIndex() == kMenu; }, 10));
  EXPECT_EQ(CityManager::ContinueOrNot, 0);
  Run(60);
  ASSERT_TRUE(cd::CallOperation(engine(), "/Canvas/Stats:GameObject.SetActive(true)"));
  Frame();
  const int speed = store().GetInt("HighSpeed");
  EXPECT_EQ(Text("/Canvas/Stats/Box/HighestDistance"), std::to_string(run2) + " M");
  EXPECT_EQ(Text("/Canvas/Stats/Box/TotalDistance"), std::to_string(run1 + run2) + " M");
  EXPECT_EQ(Text("/Canvas/Stats/Box/HighestSpeed"), std::to_string(speed) + " KM/H");

  // The records outlive the app.
  StartGame();
  EXPECT_EQ(store().GetInt("TotalDistance"), run1 + run2);
  EXPECT_EQ(store().GetInt("RunnerHighestDistance"), run2);
  EXPECT_EQ(store().GetInt("HighSpeed"), speed);
}

}  // namespace
}  // namespace e2e
