// Driving levels started from the main menu: the chosen car alone is switched on, the heads-up
// display counts distance, speed and the time to the next advert break, and the pause panel's
// buttons stop, slow, resume, restart and leave the level.
#include <gtest/gtest.h>
#include <regex.h>

#include "PlayedGame.h"
#include "Scripts/CityManager.h"
#include "Scripts/MenuManager.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/core/RunMode.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleController.h"

namespace {

const std::string kDistance = "/Canvas/DistanceBox/Distance";
const std::string kSpeed = "/Canvas/Speed";
const std::string kAdCounter = "/Canvas/AdBreak/Counter";
// "52.3 M" and "87 KM/H". POSIX regular expressions: GCC 12 warns inside std::regex under the
// sanitizers' optimisation level.
const char* const kDistanceFormat = "^-?[0-9]+\\.[0-9] M$";
const char* const kSpeedFormat = "^[0-9]+ KM/H$";

bool Matches(const std::string& text, const char* pattern) {
  regex_t re;
  if (regcomp(&re, pattern, REG_EXTENDED | REG_NOSUB) != 0) return false;
  const bool match = regexec(&re, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&re);
  return match;
}

struct LevelStart : PlayedGame {
  // Foot down for three seconds: the HUD shows distance and speed in their formats and the advert
  // countdown runs.
  void DriveAndReadTheHud() {
    game->input().SetAxis("Throttle", 1);
    Play(0.2);
    const int adCountdown = std::stoi(Text(kAdCounter));
    Play(2.8);
    const std::string distance = Text(kDistance), speed = Text(kSpeed);
    EXPECT_TRUE(Matches(distance, kDistanceFormat)) << distance;
    EXPECT_TRUE(Matches(speed, kSpeedFormat)) << speed;
    EXPECT_GT(std::stof(distance), 1.0f) << distance;
    EXPECT_GT(std::stoi(speed), 5) << speed;
    EXPECT_LT(std::stoi(Text(kAdCounter)), adCountdown) << "the advert countdown runs";
  }
};

// Which of the level's four cars are switched on, as "0100".
std::string CarsOn(PlayedGame& t) {
  std::string on;
  for (int i = 0; i < 4; ++i) on += t.Shown("/Car" + std::to_string(i)) ? '1' : '0';
  return on;
}

TEST_F(LevelStart, TheHighwayChosenWithADrivingStyleDrivesPausesRestartsAndLeaves) {
  Start();
  game->store().SetInt("Car3Status", 1);  // the third car was bought in an earlier session
  Open(kMenu);
  Press("/Canvas/StartScreen/Play");
  Call("/Menu:MenuManager.SelectCar(2)");  // no one button picks a car directly
  Press("/Canvas/CarSelect/Car2Buttons/Play");
  // Two steps: the level's button remembers the scene and asks for a driving style...
  Press("/Canvas/CarSelect/Levels/Box/Highway");
  EXPECT_TRUE(Shown("/Canvas/DriveMode"));
  EXPECT_EQ(engine().SceneIndex(), kMenu);
  // ...and the style's button loads it, with the loading screen up for the rest of the frame.
  Press("/Canvas/DriveMode/Box/Sport");
  EXPECT_EQ(cd::VehicleController::drivingPreset, 1);
  EXPECT_TRUE(Shown("/Canvas/LoadingPanel"));
  Arrive(kHighway);
  EXPECT_EQ(CarsOn(*this), "0010");

  // Foot down. The speed display starts once the level has found the car (half a second in).
  DriveAndReadTheHud();
  EXPECT_FALSE(Shown("/Canvas/AdBreak")) << "the break notice waits for the last 5 seconds";

  // Pause: sound and game time stand still, and so does everything that counts game time.
  Press("/Canvas/PauseButton");
  EXPECT_TRUE(Shown("/Canvas/PausePanel"));
  EXPECT_EQ(engine().time.timeScale, 0);
  EXPECT_TRUE(game->audio().IsPaused());
  const double pausedAt = engine().time.levelTime;
  const std::string paused[] = {Text(kAdCounter), Text("/Canvas/ClockBox/Clock"), Text(kDistance)};
  Play(1);
  EXPECT_EQ(engine().time.levelTime, pausedAt);
  EXPECT_EQ(Text(kAdCounter), paused[0]);
  EXPECT_EQ(Text("/Canvas/ClockBox/Clock"), paused[1]);
  EXPECT_EQ(Text(kDistance), paused[2]);

  // Slow motion runs the game at 0.3 of real time, still without sound; resume puts it back.
  Press("/Canvas/PausePanel/Box/SlowMotion");
  EXPECT_FALSE(Shown("/Canvas/PausePanel"));
  EXPECT_DOUBLE_EQ(engine().time.timeScale, 0.3);
  EXPECT_TRUE(game->audio().IsPaused());
  Play(1);
  EXPECT_NEAR(engine().time.levelTime - pausedAt, 0.3, 0.02);
  Press("/Canvas/PauseButton");
  Press("/Canvas/PausePanel/Box/Resume");
  EXPECT_EQ(engine().time.timeScale, 1);
  EXPECT_FALSE(game->audio().IsPaused());

  // Restart from the pause panel: an interstitial, then the same level from its start, running.
  Press("/Canvas/PauseButton");
  const int adverts = LogLines("Interstitial ad requested.");
  Press("/Canvas/PausePanel/Box/Restart");
  EXPECT_EQ(LogLines("Interstitial ad requested."), adverts + 1);
  EXPECT_TRUE(Shown("/Canvas/LoadingPanel"));
  EXPECT_EQ(CityManager::ContinueOrNot, 0);
  Arrive(kHighway);
  EXPECT_EQ(engine().time.timeScale, 1);
  EXPECT_FALSE(game->audio().IsPaused());
  game->input().SetAxis("Throttle", 0);
  Play(0.1);
  EXPECT_EQ(Text(kDistance), "0.0 M");
  EXPECT_EQ(Text("/Canvas/ClockBox/Clock"), "0:00");
  EXPECT_EQ(CarsOn(*this), "0010");

  // Main menu: another interstitial; the menu opens on the car selection with the same car.
  Press("/Canvas/PauseButton");
  Press("/Canvas/PausePanel/Box/Leave");
  EXPECT_EQ(LogLines("Interstitial ad requested."), adverts + 2);
  Arrive(kMenu);
  EXPECT_EQ(engine().time.timeScale, 1);
  EXPECT_FALSE(Shown("/Canvas/StartScreen")) << "the second visit skips the start screen";
  EXPECT_TRUE(Shown("/Canvas/CarSelect"));
  EXPECT_TRUE(Shown("/Showroom/Turntable/Car2"));
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(LevelStart, TheEndlessHighwayLoadsDirectlyWithTheChosenCar) {
  Start();
  game->store().SetInt("Car4Status", 1);
  Open(kMenu);
  Press("/Canvas/StartScreen/Play");
  Call("/Menu:MenuManager.SelectCar(3)");
  Press("/Canvas/CarSelect/Car3Buttons/Play");
  Press("/Canvas/CarSelect/Levels/Box/Endless");
  EXPECT_TRUE(Shown("/Canvas/LoadingPanel"));
  Arrive(kEndlessHighway);
  EXPECT_EQ(CarsOn(*this), "0001");

  DriveAndReadTheHud();
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

// On a screen an advert holds the level: its game time stands still behind the card, and when the
// card closes the level gets back the time scale a script asked for meanwhile.
TEST_F(LevelStart, AnAdvertOnScreenHoldsTheLevelUntilItCloses) {
  Start();
  cd::RunMode onScreen;  // as in a window: the advert's card is shown
  engine().Provide(&onScreen);
  Open(kHighway);
  Play(2);  // the adverts load in 1.5 s of real time
  cd::AdService* ads = cd::AdService::Instance();
  ASSERT_NE(ads, nullptr);
  ASSERT_TRUE(ads->InterstitialReady());
  ads->ShowInterstitial();
  ASSERT_TRUE(ads->HoldsGame());

  Frame();
  const double heldAt = engine().time.levelTime;
  Play(1);
  EXPECT_EQ(engine().time.timeScale, 0);
  EXPECT_EQ(engine().time.levelTime, heldAt) << "the level stands still behind the card";
  engine().time.timeScale = 0.3;  // slow motion, asked for while the card is up
  Frame();
  EXPECT_EQ(engine().time.timeScale, 0);

  ads->CloseCard();
  ASSERT_FALSE(ads->HoldsGame());
  Frame();
  EXPECT_EQ(engine().time.timeScale, 0.3);
  EXPECT_GT(engine().time.levelTime, heldAt);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

}  // namespace
