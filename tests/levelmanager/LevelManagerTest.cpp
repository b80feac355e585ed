// The level manager's start-up, heads-up display and buttons, and the level clock.
#include <gtest/gtest.h>

#include "Scripts/CityManager.h"
#include "Scripts/Highway/CarCrash.h"
#include "Scripts/Highway/PlateSpawn.h"
#include "Scripts/PlayerTime.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/render/DirectionalLight.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/VehicleController.h"

namespace {

// A level with three stand-in cars (plain objects), a manager with its labels, and a clock.
struct Level : ::testing::Test {
  // Loading scene 4 here means a test body starts with a built level and non-null manager and
  // clock. The components are not activated until the first Frame, so a test can still set fields
  // such as EnableAdBreaks before start-up reads them.
  void SetUp() override {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    audio = cd::Audio::CreateSilent();
    audio->Attach(engine);
    engine.Provide(store.get());
    int loads = 0;
    // Each load runs Build again and points hud, manager and clock at the new objects. A pointer a
    // test took before a reload must not be used after it.
    engine.SetSceneBuilder([this, loads](cd::Engine&, int index) mutable {
      ++loads;
      loaded.push_back(index);
      Build();
      return true;
    });
    engine.LoadSceneNow(4);
    // Drops the index recorded by the set-up load, so the tests see just the loads they cause
    // themselves.
    loaded.clear();
  }
  // Audio is declared after engine and is therefore destroyed before it, so it has to be detached
  // first. The second reset keeps static choices such as CarSelect from leaking into the next
  // test.
  void TearDown() override {
    audio->Detach();
    cd::GameState::ResetAll();
  }
  cd::Label* NewLabel(const char* name) {
    return engine.CreateObject(name, hud)->AddComponent<cd::Label>();
  }
  // Cars stand 4 apart on x and all start at z = 10. The distance checks rely on that 10: a car at
  // z = 62.3 has travelled 52.3.
  void Build() {
    hud = engine.CreateObject("Hud");
    std::vector<cd::Ref<cd::GameObject>> cars;
    for (int i = 0; i < 3; ++i) {
      cd::GameObject* car = engine.CreateObject("Car" + std::to_string(i));
      car->SetPosition({float(i) * 4, 0, 10});
      cars.push_back(car);
    }
    cd::GameObject* m = engine.CreateObject("Manager");
    manager = m->AddComponent<CityManager>();
    manager->Cars = cars;
    manager->distanceText = NewLabel("Distance");
    manager->speedText = NewLabel("Speed");
    manager->counterText = NewLabel("Counter");
    manager->RewardedUsage = NewLabel("Usage");
    manager->countdownText = NewLabel("Countdown");
    manager->ResumeText = engine.CreateObject("Resume", hud);
    // Objects are created active, so those whose switching on is to be observed must be turned off
    // first.
    manager->ResumeText->SetActive(false);
    manager->AdBreakText = engine.CreateObject("AdBreak", hud);
    manager->RewardedAdButton = engine.CreateObject("Rewarded", hud);
    manager->ExitCarBTN = engine.CreateObject("ExitCar", hud);
    manager->LoadingPanel = engine.CreateObject("Loading", hud);
    manager->LoadingPanel->SetActive(false);
    manager->LightNshadows = engine.CreateObject("Sun")->AddComponent<cd::DirectionalLight>();
    clock = engine.CreateObject("Clock")->AddComponent<PlayerTime>();
    clock->timerText = NewLabel("Clock");
  }
  // Converts seconds to whole frames. Adding 0.5 before the cast rounds to the nearest count, so a
  // quotient that lands a hair under 30 for 0.6 / 0.02 still gives 30 frames instead of 29.
  void Run(double seconds, double step = 0.02) {
    for (int i = 0; i < int(seconds / step + 0.5); ++i) engine.Frame(step);
  }
  // Finds the object by bare name, which works although the labels sit under Hud. The result is
  // used unchecked, so the name must belong to an object that carries a Label.
  std::string Text(const char* name) { return engine.Find(name)->GetComponent<cd::Label>()->text; }

  cd::EngineRunner engine;
  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  std::unique_ptr<cd::Audio> audio;
  cd::GameObject* hud = nullptr;
  CityManager* manager = nullptr;
  PlayerTime* clock = nullptr;
  std::vector<int> loaded;
};

}  // namespace

TEST(LevelClock, TextsForRunTimes) {
  struct Case {
    double t;
    const char* display;
    const char* finish;
  };
  // The run time is rounded to the nearest second before it is split, so 59.7 becomes 60 and shows
  // as 1:00, not 0:60. The finish text puts a fixed 0 before the minutes without padding to two
  // digits: 754 s is 12 min 34 s and gives 012:34.
  for (const Case c : {Case{9.4, "0:09", "Time: 00:09"}, Case{9.6, "0:10", "Time: 00:10"},
                       Case{65, "1:05", "Time: 01:05"}, Case{754, "12:34", "Time: 012:34"},
                       Case{59.7, "1:00", "Time: 01:00"}, Case{0.2, "0:00", "Time: 00:00"}}) {
    std::string display, finish;
    PlayerTime::Texts(c.t, display, finish);
    EXPECT_EQ(display, c.display) << c.t;
    EXPECT_EQ(finish, c.finish) << c.t;
  }
}

TEST_F(Level, SwitchesOnTheChosenCarAndPublishesIt) {
  // The statics are set before a second load, because start-up reads them when the level
  // activates. The level from SetUp is replaced without having run a frame.
  CityManager::CarSelect = 1;
  CityManager::ShadowSelect = 1;
  engine.LoadSceneNow(4);
  engine.Frame(0.02);
  EXPECT_FALSE(engine.FindPath("/Car0")->ActiveSelf());
  EXPECT_TRUE(engine.FindPath("/Car1")->ActiveSelf());
  EXPECT_FALSE(engine.FindPath("/Car2")->ActiveSelf());
  // Start-up also hands the chosen car to the plate spawner through a static, so both must agree
  // on the same object.
  EXPECT_EQ(PlateSpawn::CurrentCar.get(), engine.FindPath("/Car1"));
  EXPECT_EQ(manager->LightNshadows->shadows, cd::ShadowMode::None);
  EXPECT_EQ(Text("Usage"), "ONLY 2 USAGE REMAINING");
  EXPECT_EQ(engine.time.timeScale, 1);
  // No vehicle controller in this level: one error line after half a second, the rest goes on.
  Run(0.6);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, "No active vehicle controller"), 1);
  // Car1 keeps its x of 4 and moves along z from 10 to 62.3, giving 52.3 M with one decimal.
  engine.FindPath("/Car1")->SetPosition({4, 0, 62.3f});
  engine.Frame(0.02);
  EXPECT_EQ(Text("Distance"), "52.3 M");
}

// With breaks disabled the counter shows a fixed 999999 even after a second has passed. The second
// part starts from fresh statics and a new level, and sets the timer before the first frame.
TEST_F(Level, AdvertBreaksCountDownInGameTime) {
  manager->EnableAdBreaks = false;
  Run(1.1);
  EXPECT_EQ(Text("Counter"), "999999");

  cd::GameState::ResetAll();
  engine.LoadSceneNow(4);
  manager->EnableAdBreaks = true;
  manager->AdTimer = 60;
  cd::Log::Clear();
  // At 54.9 s more than five of the 60 seconds remain, so the notice is still off. Another 0.3 s
  // takes the clock past 55 s and turns it on.
  Run(54.9);
  EXPECT_FALSE(manager->AdBreakText->ActiveSelf());
  Run(0.3);
  EXPECT_TRUE(manager->AdBreakText->ActiveSelf()) << "notice in the last five seconds";
  engine.time.timeScale = 0;
  // Ten real seconds are more than what is left of the countdown, so a countdown in real time
  // would run out during the pause.
  Run(10);
  EXPECT_TRUE(manager->AdBreakText->ActiveSelf()) << "paused: the countdown stands still";
  engine.time.timeScale = 1;
  // Game time is now about 59.2 s, as the paused stretch does not count. The notice has gone and
  // the counter is back at the full 60 for the next break.
  Run(4);
  EXPECT_FALSE(manager->AdBreakText->ActiveSelf());
  EXPECT_EQ(Text("Counter"), "60");
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Info, "Interstitial"), 0) << "no ad service here";
}

TEST_F(Level, ContinueCarriesTimeAndDistanceIntoTheReload) {
  cd::GameObject* car = engine.FindPath("/Car0");
  // The 42 s on this level's clock are added to the 10 s carried from before, which gives the 52
  // checked below. The tolerance covers the first frame, which has no game time.
  Run(42);
  car->SetPosition({0, 0, 160});
  // Car0 started at z = 10 and stands at 160, so 150 is the distance it has covered.
  CarCrash::ContinueDistance = 150;  // what the crash published
  PlayerTime::ContinueTime = 10;
  manager->ContinueLevel();
  // The game is stopped as soon as the continue is asked for. The delay before the reload must
  // therefore run on real time, since with a time scale of 0 a game-time wait would not end.
  EXPECT_EQ(engine.time.timeScale, 0);
  EXPECT_TRUE(audio->IsPaused());
  EXPECT_NEAR(PlayerTime::ContinueTime, 52.0, 0.05);
  Run(0.2);
  EXPECT_TRUE(loaded.empty()) << "the reload waits 0.25 s of real time";
  Run(0.1);
  // The continue reloads the scene being played, index 4. From this point manager and clock are
  // those of the rebuilt level.
  ASSERT_EQ(loaded, std::vector<int>{4});
  EXPECT_EQ(CityManager::ContinueOrNot, 1);
  EXPECT_EQ(CityManager::RewardedAdCounter, 1);
  engine.Frame(0.02);  // the reloaded level activates
  engine.Frame(0.02);
  EXPECT_EQ(engine.time.timeScale, 1);
  EXPECT_FALSE(audio->IsPaused());
  EXPECT_EQ(Text("Distance"), "150.0 M") << "the car stands at its start";
  EXPECT_EQ(Text("Clock"), "0:52");
  // Two continues are allowed and RewardedAdCounter is 1, so one is left.
  EXPECT_EQ(Text("Usage"), "ONLY 1 USAGE REMAINING");
  // The resume countdown starts at 3. It is on after 0.1 s and has gone by 3.2 s.
  Run(0.1);
  EXPECT_TRUE(manager->ResumeText->ActiveSelf());
  EXPECT_EQ(Text("Countdown"), "3");
  Run(3.1);
  EXPECT_FALSE(manager->ResumeText->ActiveSelf());

  // A second continue hides the button for the rest of the run of the app.
  manager->ContinueLevel();
  // 0.3 s outlasts the 0.25 s wait and the extra frame makes sure the new level is active. The
  // counter is now 2, the limit, which swaps the text and hides the button.
  Run(0.3);
  engine.Frame(0.02);
  EXPECT_EQ(Text("Usage"), "ONLY 2 USAGE PER SESSION");
  EXPECT_FALSE(manager->RewardedAdButton->ActiveSelf());

  // Leaving ends the continued run: the next level starts afresh.
  manager->Quit(1);
  // The scene change asked for by Quit happens within this frame. The builder ignores the index,
  // so scene 1 is just another copy of the level; what counts is the recorded 1.
  engine.Frame(0.02);
  EXPECT_EQ(CityManager::ContinueOrNot, 0);
  EXPECT_EQ(loaded.back(), 1);
}

TEST_F(Level, PauseSlowMotionResumeAndRestart) {
  // This reference is good until the restart's reload replaces the manager. The checks after that
  // use statics and the engine.
  CityManager& m = *manager;
  m.StopTime();
  EXPECT_EQ(engine.time.timeScale, 0);
  EXPECT_TRUE(audio->IsPaused());
  // Slow motion changes the time scale alone. Coming from a pause, it leaves the sound paused
  // until ResumeTime restores both.
  m.SlowDownTime();
  EXPECT_EQ(engine.time.timeScale, 0.3);
  EXPECT_TRUE(audio->IsPaused());
  m.ResumeTime();
  EXPECT_EQ(engine.time.timeScale, 1);
  EXPECT_FALSE(audio->IsPaused());
  // The restart begins from a paused, continued run, so the checks below can show that it clears
  // the pause, the sound and both continue values.
  manager->StopTime();
  PlayerTime::ContinueTime = 30;
  CityManager::ContinueOrNot = 1;
  manager->RestartScene();
  // The panel comes on in the call itself, while the scene is loaded during the next frame.
  EXPECT_TRUE(manager->LoadingPanel->ActiveSelf());
  engine.Frame(0.02);
  EXPECT_EQ(loaded, std::vector<int>{4});
  EXPECT_EQ(engine.time.timeScale, 1);
  EXPECT_FALSE(audio->IsPaused());
  EXPECT_EQ(CityManager::ContinueOrNot, 0);
  EXPECT_EQ(PlayerTime::ContinueTime, 0);
}

TEST_F(Level, PagesAndCarPlacement) {
  for (int i = 0; i < 3; ++i) manager->Content.push_back(engine.CreateObject("Page"));
  // Turns the pages' states into a string such as 010, so one comparison checks both which page is
  // on and that the others are off.
  auto shown = [&] {
    std::string s;
    for (auto& p : manager->Content) s += p->ActiveSelf() ? "1" : "0";
    return s;
  };
  for (auto& p : manager->Content) p->SetActive(false);
  manager->Content[0]->SetActive(true);
  // The page turn wraps both ways: back from the first page leads to the last, and next from the
  // last leads to the first.
  manager->Back();
  EXPECT_EQ(shown(), "001");
  manager->Next();
  EXPECT_EQ(shown(), "100");
  manager->Next();
  EXPECT_EQ(shown(), "010");

  manager->CarSpawnPosition = engine.CreateObject("Spawn");
  manager->CarSpawnPosition->SetPosition({7, 0, 7});
  manager->DespawnAll();
  // With three cars, 5 and -1 are outside the list. Both calls must leave every car off.
  manager->SpawnCarInFront(5);
  manager->SpawnCarInFront(-1);
  for (auto& car : manager->Cars) EXPECT_FALSE(car->ActiveSelf());
  // Car2 was built at (8, 0, 10), so the position check shows that it was moved to the spawn point
  // as well as switched on.
  manager->SpawnCarInFront(2);
  EXPECT_TRUE(manager->Cars[2]->ActiveSelf());
  EXPECT_EQ(manager->Cars[2]->Position(), cd::Vec3(7, 0, 7));
}

TEST_F(Level, ExitButtonFollowsSpeedAndTheCustomizePanel) {
  manager->UseSpeedExitBTN = true;
  manager->CustomizePanelCheck = engine.CreateObject("Customize");
  manager->CustomizePanelCheck->SetActive(false);
  engine.Frame(0.02);
  struct Case {
    float speed;
    bool customizing, shown;
  };
  // The limit of 20 is inclusive: 20.0 shows the button and 20.1 hides it. An open customize panel
  // hides it even at a standstill, and the last case shows that it comes back once both conditions
  // hold again.
  for (const Case c : {Case{20.0f, false, true}, Case{20.1f, false, false}, Case{0, true, false},
                       Case{5, false, true}}) {
    cd::VehicleController::StaticSpeed = c.speed;
    manager->CustomizePanelCheck->SetActive(c.customizing);
    engine.Frame(0.02);
    EXPECT_EQ(manager->ExitCarBTN->ActiveSelf(), c.shown) << c.speed;
  }
}
