// The city's pedestrians and the walker's magazine gun, end to end: a wandering pedestrian shot
// until it falls and leaves its money, the magazine emptied and refilled, and the crowd.
#include "Scripts/Challenges/PeopleControl.h"
#include "Scripts/Gun Script/AIRandomMovement.h"
#include "Scripts/Gun Script/EasyAIMove.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "tests/e2e_weapons/PeopleFixture.h"

namespace people {
namespace {

TEST_F(PeopleGame, TheWalkerShootsAWanderingPedestrianUntilItFallsAndItsMoneyShowsLater) {
  OpenCity();
  ASSERT_FALSE(Pedestrians().empty());
  // They wander: after a few seconds most have left where they were placed.
  std::vector<cd::Vec3> placed;
  for (Target* t : Pedestrians()) placed.push_back(t->gameObject().Position());
  Play(4);
  int moved = 0;
  for (size_t i = 0; i < placed.size(); ++i)
    moved += glm::length(Pedestrians()[i]->gameObject().Position() - placed[i]) > 1 ? 1 : 0;
  EXPECT_GT(moved, int(placed.size()) / 2);

  StopAndGetOut();
  const cd::Ref<Target> target(NearestPedestrian());
  ASSERT_TRUE(target);
  cd::Animator* anim = target->ThisPersonAnimation.get();
  double died = -1;
  for (int tries = 0; tries < 40 && died < 0 && !HasFatalFailure(); ++tries) {
    ASSERT_TRUE(Approach(target, 20)) << "never got the pedestrian in front";
    const float before = target->health;
    Tap(kShoot);
    if (target->health < before) {
      EXPECT_TRUE(anim->GetBool("RunningState")) << "hurt, it runs";
      if (target->PlayerDied) died = engine().time.levelTime;
    }
    Play(0.25);
  }
  ASSERT_GE(died, 0) << "the pedestrian never fell; health " << target->health;
  EXPECT_TRUE(anim->GetBool("DeathState"));
  EXPECT_LE(target->health, 0);
  cd::GameObject* money = target->MoneySpawn.get();
  ASSERT_TRUE(PlayUntil([&] { return engine().time.levelTime >= died + 6.4; }, 7));
  EXPECT_FALSE(money->ActiveInScene()) << "the money waits 6.5 s";
  EXPECT_TRUE(target->PersonBody1->ActiveSelf());
  ASSERT_TRUE(PlayUntil([&] { return money->ActiveInScene(); }, 0.3)) << "then it shows";
  EXPECT_NEAR(engine().time.levelTime - died, 6.5, 0.02);
  EXPECT_FALSE(target->PersonBody1->ActiveSelf());
  EXPECT_FALSE(target->PersonBody2->ActiveSelf());
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(PeopleGame, TheMagazineEmptiesShotByShotAndRefillsAfterTheReloadTime) {
  OpenCity();
  StopAndGetOut();
  GunData& mag = Magazine();
  ASSERT_EQ(mag.currentAmmo, mag.magSize);
  ASSERT_EQ(IconsShown(), mag.magSize);
  // Aim up the empty road, away from everyone. The gun came up with the walker: its first
  // shot waits one spacing from then.
  TurnTo(Player()->Position() + cd::Vec3(0, 0, 50));
  Play(0.3);

  const double spacing = 60.0 / mag.fireRate;
  for (int left = mag.magSize - 1; left >= 0; --left) {
    Tap(kShoot);
    ASSERT_EQ(mag.currentAmmo, left);
    ASSERT_EQ(IconsShown(), left);
    Play(spacing + 0.05);
  }
  // The last shot started the reload; taps meanwhile fire nothing.
  EXPECT_TRUE(mag.reloading);
  const double started = engine().time.levelTime - (spacing + 0.05);
  Tap(kShoot);
  Tap(kReload);
  EXPECT_EQ(mag.currentAmmo, 0);
  ASSERT_TRUE(PlayUntil([&] { return !mag.reloading; }, mag.reloadTime + 0.5));
  EXPECT_NEAR(engine().time.levelTime - started, mag.reloadTime, 0.05);
  EXPECT_EQ(mag.currentAmmo, mag.magSize);
  EXPECT_EQ(IconsShown(), mag.magSize);

  // The reload button reloads a full magazine all the same; the hotkey fires too.
  Tap(kReload);
  EXPECT_TRUE(mag.reloading);
  Play(mag.reloadTime + 0.1);
  PressKey("Shoot");
  EXPECT_EQ(mag.currentAmmo, mag.magSize - 1);
}

TEST_F(PeopleGame, TheCrowdComesEveryTenSecondsAndItsWalkersLeaveSoItStaysBounded) {
  OpenCity();
  PeopleControl* crowd = engine().FindComponent<PeopleControl>();
  ASSERT_NE(crowd, nullptr);
  const size_t set = crowd->AIPrefab.size();
  // Its walkers: wanderers round their spawn points and straight walkers along a pavement.
  auto walkers = [&] {
    std::vector<cd::Component*> out;
    std::vector<AIRandomMovement*> wander;
    std::vector<EasyAIMove*> straight;
    engine().FindComponents(wander);
    engine().FindComponents(straight);
    out.insert(out.end(), wander.begin(), wander.end());
    out.insert(out.end(), straight.begin(), straight.end());
    return out;
  };
  EXPECT_EQ(walkers().size(), set);
  const size_t objects = engine().ObjectCount();

  // 75 s: the set of the start and one every 10 s after it, each gone before the next comes.
  std::vector<cd::Handle> seen;
  size_t most = 0;
  for (int f = 0; f < int(75 / city::kStep); ++f) {
    Frame();
    const auto now = walkers();
    most = std::max(most, now.size());
    for (cd::Component* w : now)
      if (std::find(seen.begin(), seen.end(), w->handle()) == seen.end())
        seen.push_back(w->handle());
  }
  EXPECT_EQ(most, set) << "one group on the pavements at a time";
  EXPECT_EQ(seen.size(), 8 * set) << "a new group every 10 s";
  EXPECT_EQ(engine().ObjectCount(), objects) << "the scene does not grow";
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(PeopleGame, TheCarHornSoundsWhileItsButtonIsHeld) {
  OpenCity();
  cd::GameObject* button = At("/Canvas/Controls/Horn");
  ASSERT_TRUE(button && button->ActiveInScene()) << "the horn is on the car's controls";
  auto* horn = At("/Level/Horn")->GetComponent<cd::AudioSource>();
  cd::UiSystem& ui = game->ui();
  ui.Layout(1920, 1080);
  const cd::Vec2 at = button->GetComponent<cd::UiRect>()->screenRect.Centre();
  ui.PointerDown(at);
  Play(0.5);
  EXPECT_TRUE(horn->IsPlaying());
  ui.PointerUp(at);
  Play(0.1);
  EXPECT_FALSE(horn->IsPlaying());
}

}  // namespace
}  // namespace people
