// The startup scene: the loading screen, its bar, the network check and the retry panel.
#include <gtest/gtest.h>

#include "Scripts/MenuManager.h"
#include "Scripts/Misc/ObjectCloseTimer.h"
#include "Scripts/internetCheck.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/Log.h"
#include "platform/core/Operations.h"
#include "platform/level/Level.h"
#include "platform/services/Services.h"
#include "platform/storage/StoredSettings.h"

namespace {

// The real build, with the scene loads recorded instead of the menu being needed.
struct Startup : ::testing::Test {
  void SetUp() override {
    cd::Log::Clear();
    std::string error;
    ASSERT_TRUE(cd::LoadBuildList(CD_SOURCE_DIR "/levels", build, error)) << error;
    engine.SetSceneBuilder(cd::MakeSceneBuilder(build));
    engine.Provide(store.get());
  }
  void TearDown() override { cd::Services::SetNetworkOverride(std::nullopt); }
  /// Runs frames of 0.02 s until `pred` holds; returns the level time then, or -1.
  template <class P>
  double RunUntil(P pred, int maxFrames = 1000) {
    for (int i = 0; i < maxFrames; ++i) {
      engine.Frame(0.02);
      if (pred()) return engine.time.levelTime;
    }
    return -1;
  }
  bool Active(const char* path) {
    cd::GameObject* o = engine.FindPath(path);
    return o && o->ActiveInScene();
  }
  cd::BuildList build;
  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  cd::EngineRunner engine;
};

}  // namespace

TEST_F(Startup, FillsTheBarOnePerSecondThenLoadsTheMenu) {
  cd::Services::SetNetworkOverride(true);
  ASSERT_TRUE(engine.LoadSceneNow(0));
  for (int segment = 1; segment <= 5; ++segment) {
    const std::string path = "/Canvas/LoadingPanel/LoadingBar/Segment" + std::to_string(segment);
    const double at = RunUntil([&] { return engine.FindPath(path)->ActiveSelf(); });
    EXPECT_NEAR(at, segment, 0.021) << path;
    // The last segment comes on in the frame the panel closes.
    EXPECT_EQ(Active("/Canvas/LoadingPanel"), segment < 5) << path;
  }
  EXPECT_NEAR(RunUntil([&] { return engine.SceneIndex() == 1; }), 0, 1e-9);  // a new level time
  engine.Frame(0.02);  // the menu's scripts activate in its first frame
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, "Internet connection is available."));
  EXPECT_NE(engine.FindComponent<MenuManager>(), nullptr);
  for (const auto& l : cd::Log::Lines()) EXPECT_NE(l.level, cd::LogLevel::Error) << l.text;
}

TEST_F(Startup, WithoutNetworkShowsTheRetryPanelWhichClosesTheApp) {
  cd::Services::SetNetworkOverride(false);
  ASSERT_TRUE(engine.LoadSceneNow(0));
  const double shown = RunUntil([&] { return Active("/Canvas/RetryPanel"); });
  EXPECT_NEAR(shown, 6, 0.021);
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, "No internet connection."));
  for (int i = 0; i < 200; ++i) engine.Frame(0.02);
  EXPECT_EQ(engine.SceneIndex(), 0) << "the check is not repeated by itself";
  EXPECT_TRUE(cd::CallOperation(engine, "internetCheck.RetryConnection"));
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, "Retrying to load the scene..."));
  EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(Startup, LoadingScreenSettingsDecideWhetherItClosesAndMovesOn) {
  struct Case {
    const char* name;
    int closeTime;
    bool closeTheObject, changeToScene;
    double panelOffAt;  // -1: stays up
    double menuAt;      // -1: no scene load
  };
  const Case cases[] = {
      {"zero close time closes at the first frame", 0, true, true, 0.02, 1.02},
      {"closing without the scene change stays", 2, true, false, 2, -1},
      {"not closing ignores the scene change", 2, false, true, -1, -1},
  };
  cd::Services::SetNetworkOverride(true);
  for (const Case& c : cases) {
    cd::EngineRunner e;
    int loaded = -1;
    e.SetSceneBuilder([&](cd::Engine& en, int index) {
      loaded = index;
      if (index != 0) return true;
      cd::GameObject* panel = en.CreateObject("Panel");
      auto* check = en.CreateObject("Startup")->AddComponent<internetCheck>();
      check->CloseTime = c.closeTime;
      check->Panel = panel;
      check->CloseTheObject = c.closeTheObject;
      check->ChangeToScene = c.changeToScene;
      return true;
    });
    e.LoadSceneNow(0);
    cd::Ref<cd::GameObject> panel = e.Find("Panel");
    double offAt = -1, menuAt = -1;
    for (int i = 0; i < 300 && menuAt < 0; ++i) {
      e.Frame(0.02);
      if (offAt < 0 && panel && !panel->ActiveSelf()) offAt = e.time.levelTime;
      if (loaded == 1) menuAt = (i + 1) * 0.02 - 0.02;  // the first frame has a step of 0
    }
    EXPECT_NEAR(offAt, c.panelOffAt, 0.021) << c.name;
    EXPECT_NEAR(menuAt, c.menuAt, 0.021) << c.name;
  }
}

TEST(ObjectCloseTimerTest, KeepsSwitchingObjectsOnEveryFrameOnceTheFirstCountdownEnded) {
  cd::EngineRunner e;
  int loaded = -1;
  e.SetSceneBuilder([&](cd::Engine&, int index) {
    loaded = index;
    return true;
  });
  cd::GameObject* panel = e.CreateObject("Panel");
  cd::GameObject* hud = e.CreateObject("Hud");
  hud->SetActive(false);
  auto* t = e.CreateObject("Timer")->AddComponent<ObjectCloseTimer>();
  t->CloseTime = 1;
  t->Panel = panel;
  t->CloseTheObject = true;
  t->UseUpdateFuncToCloseObject = true;
  t->TurnObjectsONafterClose = {hud};
  for (int i = 0; i < 50; ++i) e.Frame(0.02);
  EXPECT_FALSE(hud->ActiveSelf());
  e.Frame(0.02);
  EXPECT_TRUE(hud->ActiveSelf());
  EXPECT_FALSE(panel->ActiveSelf());
  for (int i = 0; i < 5; ++i) {
    hud->SetActive(false);  // another script switches it off...
    e.Frame(0.02);
    EXPECT_TRUE(hud->ActiveSelf()) << "...and it comes back within a frame";
  }
  EXPECT_EQ(loaded, -1) << "no scene change was asked for";
}

TEST(ObjectCloseTimerTest, LoadsTheMenuOneSecondAfterClosingWithoutACheck) {
  cd::EngineRunner e;
  int loaded = -1;
  e.SetSceneBuilder([&](cd::Engine&, int index) {
    loaded = index;
    return true;
  });
  cd::Services::SetNetworkOverride(false);
  auto* t = e.CreateObject("Timer")->AddComponent<ObjectCloseTimer>();
  t->CloseTime = 2;
  t->CloseTheObject = true;
  t->ChangeToScene = true;
  int frames = 0;
  while (loaded < 0 && frames < 500) {
    e.Frame(0.02);
    ++frames;
  }
  cd::Services::SetNetworkOverride(std::nullopt);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(frames, 151);  // 3 s of game time after the zero-step first frame
}

TEST(StartupObjects, TheNetworkingObjectOfTheCarPackageIsRemoved) {
  cd::EngineRunner e;
  e.CreateObject("NetworkingScripts");
  e.CreateObject("Startup")->AddComponent<internetCheck>()->CloseTime = 100;
  e.Frame(0.02);
  e.Frame(0.02);
  EXPECT_EQ(e.Find("NetworkingScripts"), nullptr);
}
