// The main menu and showroom: car stepping, choices, scene starts, and the statistics panel.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Scripts/CityManager.h"
#include "Scripts/Color/BodyColorControl.h"
#include "Scripts/Color/WheelColorControl.h"
#include "Scripts/MenuManager.h"
#include "Scripts/MenuStats.h"
#include "platform/ads/AdService.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/core/RunMode.h"
#include "platform/render/DirectionalLight.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr int kMenuScene = 1;
constexpr int kCars = 3;

// The menu scene with three showroom cars and their button groups. Scene 1 builds it again, so
// a load of scene 1 is a later visit; any other index builds an empty level.
struct Menu : ::testing::Test {
  // Control type and driving preset are static and get their own reset, both before and after a
  // test. No scene is loaded yet, so a test can set the choices and the store that the menu reads
  // when it opens.
  void SetUp() override {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    cd::VehicleController::SetControlType(0);
    cd::VehicleController::SetPreset(0);
    audio->Attach(engine);
    engine.Provide(store.get());
    engine.SetSceneBuilder([this](cd::Engine&, int index) {
      loads.push_back(index);
      if (index == kMenuScene) Build();
      return true;
    });
  }
  // Objects go first, while the store and the audio they may use still exist. The statics are
  // reset last so that the next test starts clean.
  void TearDown() override {
    engine.DestroyAll();
    audio->Detach();
    cd::GameState::ResetAll();
    cd::VehicleController::SetControlType(0);
    cd::VehicleController::SetPreset(0);
  }
  // The panels that the menu is expected to switch on start off, and the start screen starts on,
  // so a change in either direction can be seen. The light starts without shadows for the same
  // reason.
  void Build() {
    menu = engine.CreateObject("Menu")->AddComponent<MenuManager>();
    for (int i = 0; i < kCars; ++i) {
      menu->Cars.push_back(engine.CreateObject("Car" + std::to_string(i)));
      menu->CarBTN.push_back(engine.CreateObject("CarBTN" + std::to_string(i)));
    }
    menu->TotalPointsText = engine.CreateObject("Points")->AddComponent<cd::Label>();
    menu->LightNshadows = engine.CreateObject("Sun")->AddComponent<cd::DirectionalLight>();
    menu->LightNshadows->shadows = cd::ShadowMode::None;
    menu->LoadingPanel = Off("Loading");
    menu->DriveMode = Off("DriveMode");
    menu->StartLoadingScreenOFF = engine.CreateObject("StartScreen");
    menu->CarSelectScreen = {Off("Select0"), Off("Select1")};
  }
  cd::GameObject* Off(const char* name) {
    cd::GameObject* o = engine.CreateObject(name);
    o->SetActive(false);
    return o;
  }
  // Loads the menu now and runs its first frame, which activates it.
  void Open() {
    engine.LoadSceneNow(kMenuScene);
    engine.Frame(0.02);
  }
  // An object that does not exist counts as off. A false result therefore does not prove that the
  // object is there.
  bool On(const char* name) const {
    const cd::GameObject* o = engine.FindPath(std::string("/") + name);
    return o && o->ActiveSelf();
  }
  // The one car (and button group) on show, or -1 when none or more than one is on.
  int Shown(const char* prefix) const {
    // Returning -1 for a second active car makes one comparison enough to show that the wanted car
    // is on and the others are off.
    int shown = -1;
    for (int i = 0; i < kCars; ++i)
      if (On((prefix + std::to_string(i)).c_str())) {
        if (shown >= 0) return -1;
        shown = i;
      }
    return shown;
  }

  cd::EngineRunner engine;
  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  std::unique_ptr<cd::Audio> audio = cd::Audio::CreateSilent();
  MenuManager* menu = nullptr;
  std::vector<int> loads;
};

TEST_F(Menu, OpensOnTheChosenCarWithTheDriftPointsAndSoftShadows) {
  // The choices are set before Open, because the menu takes them over when it activates.
  CityManager::CarSelect = 2;
  CityManager::ShadowSelect = 1;
  store->SetInt("DriftPoints", 1250);
  engine.time.timeScale = 0;  // a level left it paused
  audio->SetPaused(true);
  // This builder adds two objects by the names that the menu removes on opening. It must be
  // installed before the load to take effect.
  engine.SetSceneBuilder([this](cd::Engine&, int) {
    Build();
    engine.CreateObject("NetworkingScripts");
    engine.CreateObject("NetworkRunner");
    return true;
  });
  Open();

  EXPECT_EQ(menu->Count, 2);
  EXPECT_EQ(Shown("Car"), 2);
  EXPECT_EQ(Shown("CarBTN"), 2);
  EXPECT_EQ(menu->TotalPointsText->text, "1250");
  // In a level, a ShadowSelect of 1 turns shadows off. The showroom gives its own light soft
  // shadows regardless and leaves the static untouched.
  EXPECT_EQ(menu->LightNshadows->shadows, cd::ShadowMode::Soft);
  EXPECT_EQ(CityManager::ShadowSelect, 1) << "the showroom light leaves the levels' choice";
  EXPECT_EQ(engine.time.timeScale, 1);
  EXPECT_FALSE(audio->IsPaused());
  EXPECT_EQ(engine.Find("NetworkingScripts"), nullptr);
  EXPECT_EQ(engine.Find("NetworkRunner"), nullptr);
}

TEST_F(Menu, FirstVisitKeepsTheStartScreenLaterVisitsSkipIt) {
  Open();
  // The visit count is static, so it outlives the scene: it is 1 on this visit and 2 after the
  // return from the level, which is what tells the two apart.
  EXPECT_EQ(MenuManager::HowManyTimesMenuLoaded, 1);
  EXPECT_EQ(menu->TotalPointsText->text, "0") << "a fresh install has no drift points";
  EXPECT_TRUE(On("StartScreen"));
  EXPECT_FALSE(On("Select0"));
  EXPECT_FALSE(On("Select1"));

  // Scene 4 builds an empty level. The load is carried out in the following frame, and Open then
  // builds a new menu with its start screen on and its select screens off.
  menu->SelectSceneToLoad(4);  // play a level, then come back
  engine.Frame(0.02);
  Open();
  EXPECT_EQ(MenuManager::HowManyTimesMenuLoaded, 2);
  EXPECT_FALSE(On("StartScreen"));
  EXPECT_TRUE(On("Select0"));
  EXPECT_TRUE(On("Select1"));
}

TEST_F(Menu, StepsThroughTheCarsWrappingAndResettingBothPaints) {
  struct Case {
    int from;
    bool next;
    int to;
  } cases[] = {{0, true, 1},  {1, true, 2},  {2, true, 0},
               {0, false, 2}, {2, false, 1}, {1, false, 0}};
  for (const Case& c : cases) {
    // The starting car is passed in through the static, as the menu copies it into Count when it
    // opens.
    CityManager::CarSelect = c.from;
    Open();
    // Both paints are set to something other than 0 after opening, so that the reset can be seen.
    BodyColorControl::BDcolor = 3;
    WheelColorControl::BDcolor = 4;
    if (c.next)
      menu->NextCar();
    else
      menu->BackCar();
    SCOPED_TRACE(std::string(c.next ? "NextCar" : "BackCar") + " from " + std::to_string(c.from));
    EXPECT_EQ(menu->Count, c.to);
    EXPECT_EQ(CityManager::CarSelect, c.to);
    EXPECT_EQ(Shown("Car"), c.to);
    EXPECT_EQ(Shown("CarBTN"), c.to);
    EXPECT_EQ(BodyColorControl::BDcolor, 0);
    EXPECT_EQ(WheelColorControl::BDcolor, 0);
  }
}

TEST_F(Menu, SelectCarResetsOnlyTheBodyPaint) {
  Open();
  BodyColorControl::BDcolor = 3;
  WheelColorControl::BDcolor = 4;
  menu->SelectCar(2);
  EXPECT_EQ(menu->Count, 2);
  EXPECT_EQ(CityManager::CarSelect, 2);
  EXPECT_EQ(Shown("Car"), 2);
  EXPECT_EQ(Shown("CarBTN"), 2);
  EXPECT_EQ(BodyColorControl::BDcolor, 0);
  // Unlike NextCar and BackCar, picking a car directly leaves the wheel colour as it was.
  EXPECT_EQ(WheelColorControl::BDcolor, 4);
}

TEST_F(Menu, SelectCarOutsideTheListHidesEveryCarAndKeepsTheChoice) {
  // 3 is one past the last car and -1 is one before the first, so both edges of the list are
  // covered.
  for (int index : {kCars, -1}) {
    CityManager::CarSelect = 1;
    Open();
    menu->SelectCar(index);
    SCOPED_TRACE(index);
    // Cars and button groups are all hidden, but Count and CarSelect keep the last valid choice.
    // NextCar can therefore step from 1 to 2 and show a car again.
    EXPECT_EQ(menu->Count, 1);
    EXPECT_EQ(CityManager::CarSelect, 1);
    for (int i = 0; i < kCars; ++i) {
      EXPECT_FALSE(On(("Car" + std::to_string(i)).c_str()));
      EXPECT_FALSE(On(("CarBTN" + std::to_string(i)).c_str()));
    }
    menu->NextCar();  // the showroom still works afterwards
    EXPECT_EQ(Shown("Car"), 2);
  }
}

TEST_F(Menu, GraphicsAndControlChoicesIgnoreOtherValues) {
  Open();
  struct Case {
    int before, arg, after;
  } graphics[] = {{1, 0, 0}, {0, 1, 1}, {1, 2, 1}, {0, 2, 0}, {1, -1, 1}};
  for (const Case& c : graphics) {
    CityManager::ShadowSelect = c.before;
    menu->GraphicsSet(c.arg);
    EXPECT_EQ(CityManager::ShadowSelect, c.after)
        << "GraphicsSet(" << c.arg << ") after " << c.before;
  }

  menu->ControlSelect(1);
  EXPECT_EQ(cd::VehicleController::controlType, cd::ControlType::SteeringWheel);
  // The two ignored values come after a change to the steering wheel, so a silent return to the
  // default of 0 would be noticed.
  menu->ControlSelect(2);
  menu->ControlSelect(-1);
  EXPECT_EQ(cd::VehicleController::controlType, cd::ControlType::SteeringWheel);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0) << "other values are ignored quietly";
  menu->ControlSelect(0);
  EXPECT_EQ(cd::VehicleController::controlType, cd::ControlType::TouchButtons);

  menu->DriveStyleSelect(2);
  EXPECT_EQ(cd::VehicleController::drivingPreset, 2);
  // The number is stored as the body colour index just as it was passed.
  menu->ColorSelect(7);
  EXPECT_EQ(BodyColorControl::BDcolor, 7);
}

TEST_F(Menu, StartsALevelDirectlyWithTheLoadingPanel) {
  Open();
  menu->SelectSceneToLoad(5);
  // The request switches the panel on at once and leaves the load to the engine's next frame, so
  // the player sees the panel before the scene goes away.
  EXPECT_TRUE(On("Loading")) << "the panel is on in the same frame";
  EXPECT_EQ(engine.SceneIndex(), kMenuScene) << "the scene switches when the frame ends";
  engine.Frame(0.02);
  EXPECT_EQ(engine.SceneIndex(), 5);
}

TEST_F(Menu, StartsALevelInTwoStepsWithADrivingPreset) {
  Open();
  // The first step stores the scene and opens the driving mode panel without loading. The second
  // step sets the preset and then loads the stored scene.
  menu->SceneNumber(6);
  EXPECT_EQ(menu->SceneToLoad, 6);
  EXPECT_TRUE(On("DriveMode"));
  EXPECT_FALSE(On("Loading"));
  menu->DriveModeWithSceneLoad(1);
  EXPECT_EQ(cd::VehicleController::drivingPreset, 1);
  EXPECT_TRUE(On("Loading"));
  engine.Frame(0.02);
  EXPECT_EQ(engine.SceneIndex(), 6);
}

TEST_F(Menu, StartsALevelInTwoStepsWithAnInterstitial) {
  // The engine keeps a plain pointer to this local, so it has to be withdrawn at the end of the
  // test, before TearDown uses the engine again.
  cd::RunMode headless{.headless = true};
  engine.Provide(&headless);
  cd::GameObject* ads = engine.CreateObject("Ads");
  ads->AddComponent<cd::AdService>();
  // The ad object is made before Open, whose load would otherwise remove it together with the old
  // scene.
  engine.KeepAcrossLoads(ads);
  Open();
  menu->SceneNumber(7);
  // The second step can also go without a preset: it asks for an advert and loads the stored scene
  // 7 in the same call.
  menu->LoadSceneAfterOptionsSelect();
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, "Interstitial ad requested."));
  EXPECT_TRUE(On("Loading"));
  engine.Frame(0.02);
  EXPECT_EQ(engine.SceneIndex(), 7) << "the menu does not wait for the advert";
  engine.Provide<cd::RunMode>(nullptr);
}

TEST_F(Menu, OpensAddressesAndClosesTheApp) {
  cd::RunMode headless{.headless = true};
  // In headless mode the request to open an address can be checked in the log. The first quit
  // check shows that it does not close the app.
  engine.Provide(&headless);
  Open();
  menu->OpenURL("https://example.org/privacy");
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, "Opening https://example.org/privacy"));
  EXPECT_FALSE(engine.QuitRequested());
  menu->ExitFromGame();
  EXPECT_TRUE(engine.QuitRequested());
  // Withdraws the pointer to the local run mode before it goes out of scope.
  engine.Provide<cd::RunMode>(nullptr);
}

TEST_F(Menu, BackgroundFadeTakesAFixedAmountPerFrameTick) {
  // The fade fields have to be in place before the menu's first tick, which already takes a step.
  // They are therefore set in the builder and not after Open.
  engine.SetSceneBuilder([this](cd::Engine&, int) {
    Build();
    cd::GameObject* fade = engine.CreateObject("Fade");
    menu->HaveBackgroundFade = true;
    menu->BackgroundFadeObj = fade;
    menu->BackgroundFade = fade->AddComponent<cd::Image>();
    menu->BackgroundFade->colour = {0.1f, 0.2f, 0.3f, 1};
    // The amount is taken per tick: 1 falls to 0.75, 0.5, 0.25 and 0, and the fourth tick hides
    // the object. Scaled by the frame time of 0.02 s, the first step would have been just 0.005.
    menu->FadeTimer = 0.25f;
    return true;
  });
  engine.time.timeScale = 0;
  Open();  // first tick: 0.75
  const cd::Image* image = menu->BackgroundFade.get();
  EXPECT_FLOAT_EQ(image->colour.a, 0.75f);
  EXPECT_FLOAT_EQ(image->colour.r, 0.1f);
  engine.Frame(0.02);
  engine.Frame(0.02);
  EXPECT_TRUE(On("Fade")) << "0.25 is not yet transparent";
  engine.Frame(0.02);
  EXPECT_FALSE(On("Fade"));
}

// The statistics panel ----------------------------------------------------------------------

struct Stats : Menu {
  // Swaps the menu for a scene that holds the statistics panel alone, so menu stays null in these
  // tests. Records must be in the store before this call, because Open activates the panel and
  // that is when it reads them.
  MenuStats* OpenStats() {
    engine.SetSceneBuilder([this](cd::Engine&, int) {
      stats = engine.CreateObject("Stats")->AddComponent<MenuStats>();
      stats->HighestDistanceText = engine.CreateObject("Best")->AddComponent<cd::Label>();
      stats->TotalDistanceText = engine.CreateObject("Total")->AddComponent<cd::Label>();
      stats->HighestSpeedText = engine.CreateObject("Speed")->AddComponent<cd::Label>();
      return true;
    });
    Open();
    return stats;
  }
  MenuStats* stats = nullptr;
};

TEST_F(Stats, AFreshInstallShowsZeros) {
  // Nothing has been stored, so the three records read as 0 and the labels still get their units.
  OpenStats();
  EXPECT_EQ(stats->HighestDistanceText->text, "0 M");
  EXPECT_EQ(stats->TotalDistanceText->text, "0 M");
  EXPECT_EQ(stats->HighestSpeedText->text, "0 KM/H");
}

TEST_F(Stats, ShowsTheStoredRecords) {
  store->SetInt("RunnerHighestDistance", 1532);
  store->SetInt("TotalDistance", 84500);
  store->SetInt("HighSpeed", 187);
  // Each record goes both into a number field and, with its unit added, into a label. The three
  // values differ, so a swapped key or label would fail.
  OpenStats();
  EXPECT_EQ(stats->HighestDistanceText->text, "1532 M");
  EXPECT_EQ(stats->TotalDistanceText->text, "84500 M");
  EXPECT_EQ(stats->HighestSpeedText->text, "187 KM/H");
  EXPECT_EQ(stats->HighestDistance, 1532);
  EXPECT_EQ(stats->TotalDistance, 84500);
  EXPECT_EQ(stats->HighestSpeed, 187);
}

}  // namespace
