// The walking player: coins, footsteps, the shot and the punch with their camera kick, health and
// hits, and the on-screen controls that walk it.
#include <cstdint>
#include <limits>
#include <vector>

#include "OnFootFixture.h"
#include "Scripts/OnFoot/OnFootTouchController.h"
#include "Scripts/OnFoot/OnScreenJoystick.h"
#include "Scripts/OnFoot/TPSHurt.h"
#include "Scripts/OnFoot/TPScontrol.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/character/WalkingCharacter.h"
#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Label.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The helpers look their object up on each call instead of keeping a pointer, because some tests
// destroy the scene and load it again midway.
struct Player : OnFootFixture {
  TPScontrol* control() { return Get<TPScontrol>("/OnFootPlayer"); }
  TPSHurt* hurt() { return Get<TPSHurt>("/OnFootPlayer"); }
  // The scene sets 60; a shot, a punch or a hit takes it to 58 for a moment.
  float Fov() { return Get<cd::Camera>("/TPSCamera")->fov; }
  std::string Counter() { return Get<cd::Label>("/Hud/Coins")->text; }
  bool Playing(const char* path) { return Get<cd::AudioSource>(path)->IsPlaying(); }
  // Calls the collision handler directly, so several hits can land within one frame and no bullet
  // has to fly.
  void GangBullet() { hurt()->OnCollision(Touch("GangBullet", "AIGun")); }
  // Which of the five bar segments are on, lowest first: "11110".
  std::string Bar() {
    std::string s;
    for (const char* p : {"/Hud/Bar0", "/Hud/Bar1", "/Hud/Bar2", "/Hud/Bar3", "/Hud/Bar4"})
      s += Active(p) ? '1' : '0';
    return s;
  }
};

}  // namespace

TEST(Coins, ChangesHoldToTheWalletRange) {
  struct Case {
    int32_t coins;
    // Wider than the wallet, so the smallest 32-bit number and its neighbours can be passed as
    // plain amounts.
    int64_t delta;
    int32_t expected;
  };
  // The sum is held between 0 and kMax. kMax - 10 plus 50 would be 40 too high and gives kMax;
  // 1500 - 2000 would be -500 and gives 0. A balance that is already negative is lifted to 0 even
  // by a change of 0.
  for (const Case& c : {Case{1200, 50, 1250}, Case{kMax - 10, 50, kMax}, Case{kMax, kMax, kMax},
                        Case{3500, -2000, 1500}, Case{1500, -2000, 0}, Case{0, -2000, 0},
                        Case{-5, 0, 0}, Case{100, std::numeric_limits<int32_t>::min(), 0}})
    EXPECT_EQ(TPScontrol::AddCoins(c.coins, c.delta), c.expected) << c.coins << " + " << c.delta;
}

TEST_F(Player, CoinsComeFromTheWalletAndShowOnTheCounter) {
  Load();
  EXPECT_EQ(TPScontrol::Coins, 0) << "no \"coins\" key yet";
  engine.Frame(kStep);
  EXPECT_EQ(Counter(), "0");
  // The player's scene references are also published in statics, and these must point at the very
  // objects named in the scene.
  EXPECT_EQ(TPScontrol::PlayerPosStatic.get(), At("/OnFootPlayer"));
  EXPECT_EQ(TPScontrol::AIHurtStatic.get(), Get<cd::AudioSource>("/OnFootPlayer/GangCry"));
  EXPECT_EQ(TPScontrol::MoneyEarnedSoundStatic.get(),
            Get<cd::AudioSource>("/OnFootPlayer/CoinSound"));

  TPScontrol::Coins = 123456;  // another script's change shows at the next frame tick
  engine.Frame(kStep);
  EXPECT_EQ(Counter(), "123456");
}

TEST_F(Player, AWalletLoadsIntoTheWorkingCopy) {
  // Must come before Load: the script copies the key into TPScontrol::Coins when it starts, and
  // the first frame already shows it on the counter.
  store->SetInt("coins", 1250);
  Load();
  EXPECT_EQ(TPScontrol::Coins, 1250);
  EXPECT_EQ(Counter(), "1250");
}

TEST_F(Player, FootstepsPlayAboveATenthOfWalkNow) {
  Load();
  cd::Input& input = cd::Input::Of(engine);
  cd::AudioSource* steps = Get<cd::AudioSource>("/OnFootPlayer/Running");
  // 0.11 is just above the threshold and 0.1, further down, is the threshold itself; the
  // comparison has to be a strict one.
  input.SetAxis("WalkNow", 0.11f);
  engine.Frame(kStep);
  EXPECT_TRUE(steps->IsPlaying());
  // 25 frames bring the clip close to 0.5 s. Had each frame started it anew, the position would
  // stay near one step of 0.02 s. The clip is 2 s long, so it does not wrap round here.
  Run(0.5);
  EXPECT_GT(steps->Position(), 0.4) << "not restarted while playing";
  input.SetAxis("WalkNow", 0.1f);
  engine.Frame(kStep);
  EXPECT_FALSE(steps->IsPlaying()) << "exactly 0.1 stops them";
}

TEST_F(Player, AShotKicksTheCameraShowsThePoseAndFiresABullet) {
  Load();
  control()->GunShoot();
  EXPECT_EQ(Fov(), 58);
  EXPECT_TRUE(Active("/OnFootPlayer/Shoot"));
  EXPECT_FALSE(Active("/OnFootPlayer/Walk"));
  EXPECT_EQ(CountRoots("Bullet"), 1);
  EXPECT_EQ(CountRoots("Smoke"), 1);
  EXPECT_TRUE(Playing("/OnFootPlayer/GunSound"));
  // Four frames, then two more: the camera is checked at 0.08 s and at 0.12 s, on either side of
  // the end of the kick.
  Run(0.08);
  EXPECT_EQ(Fov(), 58);
  Run(0.04);
  EXPECT_EQ(Fov(), 60) << "the kick lasts 0.1 s";
  cd::GameObject* bullet = nullptr;
  for (cd::GameObject* r : engine.Roots())
    if (r->name == "Bullet") bullet = r;
  ASSERT_NE(bullet, nullptr);
  EXPECT_NEAR(bullet->GetComponent<cd::Rigidbody>()->Velocity().z, 50, 1e-3);
  // The bullet starts at the muzzle, 0.6 m ahead, and should be near 6.6 m after 0.12 s. It covers
  // 1 m a frame, so the tolerance is a little over half a frame's flight.
  EXPECT_NEAR(bullet->Position().z, 0.6 + 50 * 0.12, 0.6);

  // A second shot 0.3 s after the first: the first routine brings the walking pose back at 0.5 s.
  Run(0.18);
  // 0.3 s have passed since the first shot, and its bullet is still live, which makes two.
  control()->GunShoot();
  EXPECT_EQ(CountRoots("Bullet"), 2);
  // This reaches 0.52 s after the first shot but 0.22 s after the second. The second shot does not
  // extend the pose: the first one's timer ends it.
  Run(0.22);
  EXPECT_TRUE(Active("/OnFootPlayer/Walk"));
  EXPECT_FALSE(Active("/OnFootPlayer/Shoot"));
}

TEST_F(Player, APunchShowsTwoStrikesAndThePauseHoldsThem) {
  Load();
  control()->FistPunch();
  EXPECT_TRUE(Playing("/OnFootPlayer/FistSound"));
  EXPECT_EQ(Fov(), 58);
  const char* fist1 = "/OnFootPlayer/Fist1";
  const char* fist2 = "/OnFootPlayer/Fist2";
  const char* walk = "/OnFootPlayer/Walk";
  EXPECT_TRUE(Active(fist1));
  EXPECT_FALSE(Active(walk));
  // Eight frames end the first strike and the kick but not the second strike; eight more end that
  // too and bring the walking pose back.
  Run(0.16);
  EXPECT_FALSE(Active(fist1));
  EXPECT_TRUE(Active(fist2));
  EXPECT_EQ(Fov(), 60);
  Run(0.16);
  EXPECT_FALSE(Active(fist2));
  EXPECT_TRUE(Active(walk));

  // Paused, a press still fires and sounds, but the pose and the kick wait for the game.
  engine.time.timeScale = 0;
  control()->GunShoot();
  EXPECT_EQ(CountRoots("Bullet"), 1);
  // Fifty frames pass with no game time, so the waits begun by the shot make no progress.
  Run(1);
  EXPECT_TRUE(Active("/OnFootPlayer/Shoot"));
  EXPECT_EQ(Fov(), 58);
  engine.time.timeScale = 1;
  // The full wait is still due after the pause: 0.52 s of game time just covers the 0.5 s pose.
  Run(0.52);
  EXPECT_FALSE(Active("/OnFootPlayer/Shoot"));
  EXPECT_EQ(Fov(), 60);
}

TEST_F(Player, TenGangBulletsKillThePlayerAndEachHitOnTheFallenCostsCoins) {
  struct Case {
    int32_t coins, atDeath, afterNextHit;
  };
  // Falling costs 2000 coins and so does the next hit, with the balance held at 0: 3500 becomes
  // 1500, then 0 and not -500. The kMax row has enough to pay twice in full.
  for (const Case& c : {Case{3500, 1500, 0}, Case{2000, 0, 0}, Case{500, 0, 0},
                        Case{kMax, kMax - 2000, kMax - 4000}}) {
    // Each case needs a fresh player. The old scene goes first, then the statics are reset; the
    // store survives both, so its key is written again before Load.
    engine.DestroyAll();
    cd::GameState::ResetAll();
    store->SetInt("coins", c.coins);
    Load();
    ASSERT_EQ(TPSHurt::health, 100);
    // Nine hits of 10 land with no frame between them, and all of them count: there is no spell of
    // protection after a hit.
    for (int i = 0; i < 9; ++i) GangBullet();
    EXPECT_EQ(TPSHurt::health, 10);
    EXPECT_FALSE(Active("/Hud/DeathScreen"));
    EXPECT_EQ(TPScontrol::Coins, c.coins);
    GangBullet();
    EXPECT_EQ(TPSHurt::health, 0);
    EXPECT_TRUE(Active("/Hud/DeathScreen"));
    EXPECT_TRUE(Active("/OnFootPlayer/Death"));
    EXPECT_EQ(TPScontrol::Coins, c.atDeath) << c.coins;
    GangBullet();
    EXPECT_EQ(TPSHurt::health, 0);
    EXPECT_EQ(TPScontrol::Coins, c.afterNextHit) << c.coins;
    EXPECT_EQ(store->GetInt("coins"), c.coins) << "the death changes the working copy only";
  }
}

TEST_F(Player, OnlyGangBulletsHurt) {
  Load();
  // The match is on the whole tag and its case. "Gun" is the tag of the player's own bullets,
  // which therefore do no harm.
  for (const char* tag : {"Gun", "Car", "AIPerson", "aigun", ""})
    hurt()->OnCollision(Touch("Thing", tag));
  EXPECT_EQ(TPSHurt::health, 100);
  GangBullet();
  EXPECT_EQ(TPSHurt::health, 90);
  EXPECT_TRUE(cd::Log::Has(cd::LogLevel::Info, "90"));
  EXPECT_EQ(Fov(), 58);
  EXPECT_TRUE(Active("/OnFootPlayer/Hurt"));
  EXPECT_FALSE(Active("/OnFootPlayer/Walk"));
  EXPECT_TRUE(Playing("/OnFootPlayer/HurtSound"));
  EXPECT_EQ(CountRoots("Blood"), 1);
  // One wait of 0.16 s outlasts both the camera kick and the hurt pose.
  Run(0.16);
  EXPECT_EQ(Fov(), 60);
  EXPECT_FALSE(Active("/OnFootPlayer/Hurt"));
  EXPECT_TRUE(Active("/OnFootPlayer/Walk"));
}

TEST_F(Player, TheHealthBarDropsAtEachBandFloorAndLightsAgainOnHealing) {
  Load();
  // Bar after each hit from 100 (a frame between hits, as in play).
  const std::vector<std::string> afterHit = {"11111", "11110", "11110", "11100", "11100",
                                             "11000", "11000", "10000", "10000", "00000"};
  // Falling health darkens the top segment on reaching 80, the next at 60, then 40, 20 and 0. At
  // 90 the bar is still full.
  for (size_t i = 0; i < afterHit.size(); ++i) {
    GangBullet();
    engine.Frame(kStep);
    EXPECT_EQ(Bar(), afterHit[i]) << "health " << TPSHurt::health;
  }
  engine.Frame(kStep);
  EXPECT_EQ(Bar(), "00000") << "a fallen player's bar stays dark";

  struct Heal {
    int32_t from, to;
    const char* bar;
  };
  // Rising health lights segments later than falling health darkens them. Falling to 90 leaves
  // "11111", but healing from 60 to 90 gives "11110"; likewise 50 shows three segments on the way
  // down and two after healing from 20. The bar therefore depends on where health came from, not
  // just on its value.
  for (const Heal& h : {Heal{80, 100, "11111"}, Heal{60, 90, "11110"}, Heal{20, 50, "11000"}}) {
    engine.DestroyAll();
    cd::GameState::ResetAll();
    Load();
    while (TPSHurt::health > h.from) GangBullet();
    // This frame lets the bar settle at the lower health first, so that the next one has a real
    // rise to react to.
    engine.Frame(kStep);
    TPSHurt::health = h.to;
    engine.Frame(kStep);
    EXPECT_EQ(Bar(), h.bar) << h.from << " to " << h.to;
  }
}

TEST_F(Player, APlayerWhoFallsDuringAHurtFlashStaysDown) {
  Load();
  for (int i = 0; i < 9; ++i) GangBullet();
  Run(0.05);
  GangBullet();  // the flash of the ninth hit is still on
  // Long enough for the waits of both hits to run out. When they do, they must not put the walking
  // pose back over the death pose.
  Run(0.3);
  EXPECT_TRUE(Active("/OnFootPlayer/Death"));
  EXPECT_FALSE(Active("/OnFootPlayer/Walk"));
  EXPECT_FALSE(Active("/OnFootPlayer/Hurt"));
}

// The on-screen controls -------------------------------------------------------------------

TEST_F(Player, AJoystickPublishesItsInputAndWalksOnlyOnItsVerticalInput) {
  Load();
  cd::Joystick* stick = Get<cd::Joystick>("/MoveStick");
  cd::AudioSource* steps = Get<cd::AudioSource>("/MoveStick");
  cd::Animator* anim = Get<cd::Animator>("/OnFootPlayer");

  // The sideways value is published like any other, but it starts neither the steps nor the run.
  stick->SetTouch({1, 0});  // sideways only
  engine.Frame(kStep);
  EXPECT_EQ(OnScreenJoystick::MobileInputX, 1);
  EXPECT_EQ(OnScreenJoystick::MobileInputY, 0);
  EXPECT_FALSE(steps->IsPlaying());
  EXPECT_FALSE(anim->GetBool("RunNow"));

  stick->SetTouch({0, 1});
  engine.Frame(kStep);
  EXPECT_EQ(OnScreenJoystick::MobileInputY, 1);
  EXPECT_TRUE(steps->IsPlaying());
  EXPECT_FLOAT_EQ(anim->GetFloat("Forward"), 0.8f);
  EXPECT_TRUE(anim->GetBool("RunNow"));
  // A different value is planted while the stick is held. If the script wrote on each tick, ten
  // frames would have turned it back into the scene's 0.8.
  anim->SetFloat("Forward", 0.2f);
  Run(0.2);
  EXPECT_FLOAT_EQ(anim->GetFloat("Forward"), 0.2f) << "set when the steps start, not every tick";

  stick->Release();
  engine.Frame(kStep);
  EXPECT_FALSE(steps->IsPlaying());
  EXPECT_EQ(anim->GetFloat("Forward"), 0);
  EXPECT_FALSE(anim->GetBool("RunNow"));
}

TEST_F(Player, TheTouchControllerKeepsTheLookLevelAndWalksTheCharacter) {
  Load();
  cd::Joystick* look = Get<cd::Joystick>("/LookStick");
  cd::Joystick* move = Get<cd::Joystick>("/MoveStick");
  // The vertical part is cleared on the joystick itself as well as in the published value, so a
  // later reader of inputVector sees it level too.
  look->SetTouch({0.6f, 0.8f});
  engine.Frame(kStep);
  EXPECT_EQ(look->inputVector.y, 0) << "dragging up turns nobody's head";
  EXPECT_GT(OnFootTouchController::mouse.x, 0.5f);
  EXPECT_EQ(OnFootTouchController::mouse.y, 0);
  EXPECT_EQ(OnFootTouchController::MobileInputX, OnFootTouchController::mouse.x);
  EXPECT_EQ(OnFootTouchController::MobileInputY, 0);
  look->Release();

  // The walking character goes by the published move input.
  EXPECT_EQ(engine.Service<cd::WalkingInputBindings>().move, &OnFootTouchController::move);
  cd::GameObject* player = At("/OnFootPlayer");
  const float z0 = player->Position().z;
  move->SetTouch({0, 1});
  // At about 5.5 m/s, 0.5 s gives some 2.7 m; the limit of 2 leaves room for getting up to speed.
  Run(0.5);
  EXPECT_EQ(OnFootTouchController::move, cd::Vec2(0, 1));
  EXPECT_GT(player->Position().z - z0, 2) << "runs forward about 5.5 m/s";
  move->Release();
  // Time to come to rest before z1 is taken; the second wait then shows that the character stays
  // put.
  Run(0.2);
  const float z1 = player->Position().z;
  Run(0.2);
  EXPECT_NEAR(player->Position().z, z1, 1e-3);
}

TEST_F(Player, TheInCarSoundRunsWhileTheMarkerIsOn) {
  Load();
  cd::AudioSource* inCar = Get<cd::AudioSource>("/TouchControls");
  EXPECT_FALSE(inCar->IsPlaying());
  // The marker sits inside the car and starts inactive. Switching it off pauses the sound rather
  // than stopping it, and switching it on again gets it playing.
  At("/PlayerCar/InCarMarker")->SetActive(true);
  engine.Frame(kStep);
  EXPECT_TRUE(inCar->IsPlaying());
  At("/PlayerCar/InCarMarker")->SetActive(false);
  engine.Frame(kStep);
  EXPECT_TRUE(inCar->IsPaused());
  At("/PlayerCar/InCarMarker")->SetActive(true);
  engine.Frame(kStep);
  EXPECT_TRUE(inCar->IsPlaying());
}

TEST_F(Player, TheWalkingBindingLeavesWithTheTouchController) {
  Load();
  EXPECT_NE(engine.Service<cd::WalkingInputBindings>().move, nullptr);
  engine.Destroy(At("/TouchControls"));
  engine.Frame(kStep);
  // Get has to be asked before Service: Service hands back a binding with null pointers even where
  // Get has just found none.
  EXPECT_EQ(engine.Get<cd::WalkingInputBindings>(), nullptr);
  EXPECT_EQ(engine.Service<cd::WalkingInputBindings>().move, nullptr);
  EXPECT_EQ(engine.Service<cd::WalkingInputBindings>().look, nullptr);
}
