// The real main menu scene, played headless with the button operations its buttons call.
#include <gtest/gtest.h>

#include "Scripts/CityManager.h"
#include "Scripts/Color/BodyColorControl.h"
#include "Scripts/Color/WheelColorControl.h"
#include "Scripts/MenuManager.h"
#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/core/GameState.h"
#include "platform/core/Log.h"
#include "platform/core/Operations.h"
#include "platform/level/Level.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"

namespace {

struct MenuScene : ::testing::Test {
  void SetUp() override {
    cd::GameState::ResetAll();
    cd::Log::Clear();
    audio->Attach(engine);
    engine.Provide(store.get());
    std::string error;
    // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
    // without its level list.
    ASSERT_TRUE(cd::LoadBuildList(CD_SOURCE_DIR "/levels", build, error)) << error;
    engine.SetSceneBuilder(cd::MakeSceneBuilder(build));
  }
  void TearDown() override {
    engine.DestroyAll();
    audio->Detach();
    cd::GameState::ResetAll();
  }
  // Takes an operation as text, a target and a method with an optional argument, and fails the
  // test if the engine cannot carry it out.
  void Call(const std::string& op) { EXPECT_TRUE(cd::CallOperation(engine, op)) << op; }
  // Returns a reference into the label, so it is meant for immediate comparison, not for keeping
  // across a rebuild. The path must lead to an object with a Label.
  const std::string& Text(const std::string& path) {
    return engine.FindPath(path)->GetComponent<cd::Label>()->text;
  }

  cd::BuildList build;
  cd::EngineRunner engine;
  std::unique_ptr<cd::StoredSettings> store = cd::StoredSettings::InMemory();
  std::unique_ptr<cd::Audio> audio = cd::Audio::CreateSilent();
};

TEST_F(MenuScene, AFirstPlayBrowsesPaintsAndBuysWithoutErrors) {
  ASSERT_TRUE(engine.LoadSceneNow(1));
  // Runs 0.6 s so that errors from start-up and from shortly after it are both caught.
  for (int i = 0; i < 30; ++i) engine.Frame(0.02);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
  EXPECT_EQ(MenuManager::HowManyTimesMenuLoaded, 1);
  EXPECT_EQ(Text("/Canvas/CarSelect/Wallet/Coins"), "$10,000");

  Call("MenuManager.NextCar");
  EXPECT_EQ(CityManager::CarSelect, 1);
  // The body colour buttons count from one and the stored index from zero, so c3 gives 2.
  // NextColor moves the wheel colour from 0 to 1.
  Call("BodyColor.c3");
  Call("WheelColor.NextColor");
  engine.Frame(0.02);
  EXPECT_EQ(BodyColorControl::BDcolor, 2);
  EXPECT_EQ(WheelColorControl::BDcolor, 1);

  Call("LockedCars.BuyThisCar(1)");  // 15000 is more than the wallet
  EXPECT_EQ(Text("/Canvas/CarSelect/Wallet/Coins"), "$10,000");
  // With no key written, the status reads as 0. The refusal is an ordinary outcome and must not
  // appear in the error count at the end.
  EXPECT_EQ(store->GetInt("Car2Status"), 0);

  // Stepping to another car discards both paints, so the colours chosen above return to 0.
  Call("MenuManager.BackCar");
  EXPECT_EQ(CityManager::CarSelect, 0);
  EXPECT_EQ(BodyColorControl::BDcolor, 0);
  EXPECT_EQ(WheelColorControl::BDcolor, 0);
  engine.Frame(0.02);
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

}  // namespace
