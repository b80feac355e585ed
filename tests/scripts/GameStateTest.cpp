// The game-state registry: every shared value starts empty, and a reset acts as a fresh start.
#include <gtest/gtest.h>

#include "Scripts/AI Character control/AreaControl.h"
#include "Scripts/AI Character control/DestroyAIChar.h"
#include "Scripts/CityManager.h"
#include "Scripts/Color/BodyColorControl.h"
#include "Scripts/Color/WheelColorControl.h"
#include "Scripts/Drift/DriftPointScriptNormal.h"
#include "Scripts/Gun Script/PlayerShoot.h"
#include "Scripts/Highway/CarCrash.h"
#include "Scripts/Highway/PlateSpawn.h"
#include "Scripts/MenuManager.h"
#include "Scripts/OnFoot/OnFootTouchController.h"
#include "Scripts/OnFoot/OnScreenJoystick.h"
#include "Scripts/OnFoot/TPSHurt.h"
#include "Scripts/OnFoot/TPScontrol.h"
#include "Scripts/PlayerTime.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/storage/StoredSettings.h"

TEST(GameState, ResetActsAsAFreshStartAndKeepsStoredSettings) {
  cd::EngineRunner engine;
  cd::GameObject* car = engine.CreateObject("car");
  CityManager::RewardedAdCounter = 2;
  CityManager::ContinueOrNot = 1;
  CityManager::CarSelect = 3;
  CityManager::UseDoorSoundStatic = true;
  MenuManager::HowManyTimesMenuLoaded = 4;
  BodyColorControl::BDcolor = 5;
  WheelColorControl::BDcolor = 2;
  PlayerTime::FinalRaceTime = "Time: 01:05";
  PlayerTime::ContinueTime = 12.5f;
  CarCrash::ContinueDistance = 800;
  PlateSpawn::CurrentCar = car;
  PlateSpawn::Use2LaneStatic = true;
  TPScontrol::Coins = 900;
  TPScontrol::PlayerPosStatic = car;
  TPSHurt::health = 70;
  AreaControl::OnFootStatic = car;
  DestroyAIChar::Timer = 60;
  PlayerShoot::shootInput.Add([] {});
  DriftPointScriptNormal::TotalPoints = 11;
  OnFootTouchController::move = {0.5f, 1};
  OnScreenJoystick::MobileInputX = 0.3f;
  auto store = cd::StoredSettings::InMemory();
  store->SetInt("coins", 10000);

  cd::GameState::ResetAll();

  EXPECT_EQ(CityManager::RewardedAdCounter, 0);
  EXPECT_EQ(CityManager::ContinueOrNot, 0);
  EXPECT_EQ(CityManager::CarSelect, 0);
  EXPECT_FALSE(CityManager::UseDoorSoundStatic);
  EXPECT_EQ(MenuManager::HowManyTimesMenuLoaded, 0);
  EXPECT_EQ(BodyColorControl::BDcolor, 0);
  EXPECT_EQ(WheelColorControl::BDcolor, 0);
  EXPECT_EQ(PlayerTime::FinalRaceTime, "");
  EXPECT_EQ(PlayerTime::ContinueTime, 0);
  EXPECT_EQ(CarCrash::ContinueDistance, 0);
  EXPECT_FALSE(PlateSpawn::CurrentCar);
  EXPECT_FALSE(PlateSpawn::Use2LaneStatic);
  EXPECT_EQ(TPScontrol::Coins, 0);
  EXPECT_FALSE(TPScontrol::PlayerPosStatic);
  EXPECT_EQ(TPSHurt::health, 0);
  EXPECT_FALSE(AreaControl::OnFootStatic);
  EXPECT_EQ(DestroyAIChar::Timer, 0);
  EXPECT_FALSE(PlayerShoot::shootInput.HasListeners());
  EXPECT_EQ(DriftPointScriptNormal::TotalPoints, 0);
  EXPECT_EQ(OnFootTouchController::move, cd::Vec2(0));
  EXPECT_EQ(OnScreenJoystick::MobileInputX, 0);
  EXPECT_EQ(store->GetInt("coins"), 10000);
}

TEST(GameState, ValuesOutliveSceneLoads) {
  cd::EngineRunner engine;
  engine.SetSceneBuilder([](cd::Engine& e, int) {
    e.CreateObject("level");
    return true;
  });
  cd::GameState::ResetAll();
  CityManager::CarSelect = 2;
  BodyColorControl::BDcolor = 4;
  CityManager::ShadowSelect = 1;
  engine.LoadSceneNow(1);
  engine.Frame(0.02);
  engine.LoadSceneNow(5);
  engine.Frame(0.02);
  EXPECT_EQ(CityManager::CarSelect, 2);
  EXPECT_EQ(BodyColorControl::BDcolor, 4);
  EXPECT_EQ(CityManager::ShadowSelect, 1);
  cd::GameState::ResetAll();
}
