// The UI with its neighbours of the real build: the ad service's card and the scene's camera.
#include <gtest/gtest.h>

#include "platform/ads/AdService.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineRunner.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text3D.h"
#include "platform/ui/UiSystem.h"

namespace {

using namespace cd;

TEST(UiWiring, AdServiceCardHoldsThePointerAndClosesAfterItsCountdown) {
  EngineRunner engine;
  Input input(engine);
  UiSystem ui(engine);
  auto* ads = engine.CreateObject("Ads")->AddComponent<AdService>();
  ads->loadSeconds = 0.1f;
  ads->rewardedCountdown = 1;
  for (int i = 0; i < 20 && !ads->RewardedReady(); ++i) engine.Frame(0.05);
  ASSERT_TRUE(ads->RewardedReady());

  ads->ShowRewarded();
  engine.Frame(0.05);
  ui.Layout(1920, 1080);
  ASSERT_TRUE(ui.AdCard().up);
  EXPECT_TRUE(ui.AdCard().rewarded);
  const Vec2 close = ui.AdCardCloseRect().Centre();
  ui.PointerDown(close);
  ui.PointerUp(close);
  EXPECT_TRUE(ads->CurrentCard().up);  // "Close in 1"

  for (int i = 0; i < 25; ++i) engine.Frame(0.05);
  ui.PointerDown(close);
  ui.PointerUp(close);
  EXPECT_FALSE(ads->CurrentCard().up);
  EXPECT_FALSE(ui.AdCard().up);
}

TEST(UiWiring, WorldTextUsesTheSceneCamera) {
  EngineRunner engine;
  Input input(engine);
  UiSystem ui(engine);
  engine.CreateObject("Camera")->AddComponent<Camera>();  // at the origin, looking along +Z
  auto* points = engine.CreateObject("Points")->AddComponent<Text3D>();
  points->text = "+120";
  points->gameObject().SetPosition({2, 0, 10});
  engine.Frame(0.02);
  ui.Layout(1280, 720);
  ASSERT_TRUE(points->visible);
  EXPECT_GT(points->screenPosition.x, 640);  // +X is to the right on screen
  EXPECT_NEAR(points->screenPosition.y, 360, 0.5);
}

}  // namespace
