// The magazine gun: rate of fire, magazine and icons, reloads, the shoot and reload buttons
// answered by every gun, the shot ray, and the weapon sway.
#include <cmath>
#include <limits>
#include <string>

#include "Scripts/Gun Script/Gun.h"
#include "Scripts/Gun Script/PlayerShoot.h"
#include "Scripts/Gun Script/Scriptable Objects/GunData.h"
#include "Scripts/Gun Script/Target.h"
#include "Scripts/Gun Script/WeaponSway.h"
#include "Scripts/OnFoot/OnFootTouchController.h"
#include "Scripts/OnFoot/OnScreenJoystick.h"
#include "WeaponsFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/EngineRunner.h"
#include "platform/render/Camera.h"

namespace {

// A camera at eye height looking down +z at a pedestrian 10 m away, a gun with three bullet
// icons, the buttons, and a wall off to the side. Rates: 600 shots a minute (0.1 s apart).
constexpr const char* kScene = R"({
  "assets": {
    "Pistol": { "type": "GunData", "name": "Pistol", "damage": 10, "maxDistance": 50,
                "magSize": 3, "fireRate": 600, "reloadTime": 1 },
    "Bang": { "type": "AudioClip", "synth": "gunshot", "seconds": 0.3 },
    "Click": { "type": "AudioClip", "synth": "reload", "seconds": 0.3 }
  },
  "objects": [
    { "name": "Cam", "position": [0, 1, 0], "components": [ { "type": "Camera" } ] },
    { "name": "Sounds", "children": [
      { "name": "Shot", "components": [ { "type": "AudioSource", "clip": "Bang" } ] },
      { "name": "Reload", "components": [ { "type": "AudioSource", "clip": "Click" } ] } ] },
    { "name": "Gun", "components": [ { "type": "Gun", "gunData": "Pistol", "cam": "/Cam",
        "GunShootSound": "/Sounds/Shot", "ReloadSound": "/Sounds/Reload", "TPSCamera": "/Cam",
        "SmokeSpawnPoint": "/Gun/Muzzle", "SmokePrefab": "/Smoke",
        "GunAmmo": ["/Hud/B0", "/Hud/B1", "/Hud/B2"] } ],
      "children": [ { "name": "Muzzle", "position": [0, 1, 0.5] } ] },
    { "name": "Hud", "children": [ { "name": "B0" }, { "name": "B1" }, { "name": "B2" } ] },
    { "name": "Buttons", "components": [ { "type": "PlayerShoot" } ] },
    { "name": "Person", "position": [0, 1, 10],
      "components": [ { "type": "BoxCollider", "size": [1, 2, 1] }, { "type": "Target" } ] },
    { "name": "Wall", "position": [10, 1, 10],
      "components": [ { "type": "BoxCollider", "size": [1, 2, 1] } ] }
  ],
  "templates": [ { "name": "Smoke" } ]
})";

// Loads the scene anew for each test and keeps pointers to the parts under test. The data pointer
// leads to the gun's own asset, so a test that writes the ammo, magazine size or reach changes
// what the gun reads.
struct GunScene : WeaponsFixture {
  void SetUp() override {
    Load(kScene);
    gun = Get<Gun>("/Gun");
    buttons = Get<PlayerShoot>("/Buttons");
    person = Get<Target>("/Person");
    data = gun->gunData.get();
  }
  // Lets the gun come up and the first shot's spacing pass.
  void Settle() { Run(10); }
  // Counts the bullet icons that are switched on, whatever the magazine says, so that the two can
  // be checked against each other.
  int IconsOn() {
    int n = 0;
    for (const auto& icon : gun->GunAmmo) n += icon->ActiveSelf() ? 1 : 0;
    return n;
  }
  cd::AudioSource* ShotSound() { return gun->GunShootSound.get(); }
  cd::AudioSource* ReloadSound() { return gun->ReloadSound.get(); }

  Gun* gun = nullptr;
  PlayerShoot* buttons = nullptr;
  Target* person = nullptr;
  GunData* data = nullptr;
};

// Frame steps whose sum is exactly the 0.1 s spacing in exact arithmetic; in floating point some
// sums fall a hair short of 0.1 and some a hair over.
struct Spacing {
  const char* name;
  double step;
  int frames;
};
constexpr Spacing kExactSpacings[] = {
    {"50 fps", 0.02, 5},       {"60 fps", 1.0 / 60, 6}, {"100 fps", 0.01, 10},
    {"40 fps", 0.025, 4},      {"30 fps", 1.0 / 30, 3}, {"20 fps", 0.05, 2},
    {"144 fps", 0.1 / 14, 14},
};

TEST_F(GunScene, ARequestExactlyOneSpacingAfterTheLastShotIsRefusedALaterOneFires) {
  Settle();
  for (const Spacing& s : kExactSpacings) {
    SCOPED_TRACE(s.name);
    data->currentAmmo = 3;
    // One second is far more than the 0.1 s spacing, so each case starts with a gun that is ready
    // whatever the case before it left behind.
    gun->timeSinceLastShot = 1;
    buttons->ShootGun();
    ASSERT_EQ(data->currentAmmo, 2) << "a ready gun fires";

    // The frames add up to 0.1 s, give or take rounding: six frames of 1/60 s are refused and the
    // seventh fires. The gun has to treat a sum a hair above 0.1 like an exact one, or the result
    // would depend on the frame rate.
    Run(s.frames, s.step);
    buttons->ShootGun();
    EXPECT_EQ(data->currentAmmo, 2) << "exactly 0.1 s after the shot is too soon";
    Run(1, s.step);
    buttons->ShootGun();
    EXPECT_EQ(data->currentAmmo, 1) << "one frame later it fires";
  }
}

TEST_F(GunScene, TheFirstShotWaitsOneSpacingFromTheGunsCreation) {
  Run(1);  // activation: a frame of no time
  // Presses come at 0, 0.08 and 0.12 s. At 600 shots a minute the spacing is 60 / 600 = 0.1 s, so
  // only the third may fire.
  buttons->ShootGun();
  Run(4);  // 0.08 s
  buttons->ShootGun();
  EXPECT_EQ(data->currentAmmo, 3);
  EXPECT_FALSE(ShotSound()->IsPlaying());
  Run(2);  // 0.12 s
  buttons->ShootGun();
  EXPECT_EQ(data->currentAmmo, 2);
  EXPECT_TRUE(ShotSound()->IsPlaying());
}

TEST_F(GunScene, EachShotHidesItsIconAndTheLastStartsTheReloadThatRefillsAfterReloadTime) {
  Settle();
  EXPECT_EQ(data->currentAmmo, 3) << "activation fills the magazine";
  for (int left = 2; left >= 0; --left) {
    buttons->ShootGun();
    EXPECT_EQ(data->currentAmmo, left);
    // The new count is also the index of the icon to hide: going from 3 to 2 bullets switches off
    // icon 2, the last one still lit.
    EXPECT_FALSE(gun->GunAmmo[size_t(left)]->ActiveSelf()) << "the icon of the new count goes";
    EXPECT_EQ(IconsOn(), left);
    // Six frames are 0.12 s, enough to clear the spacing before the next press.
    Run(6);
  }
  // The last shot started the reload at once; requests during it change nothing.
  EXPECT_TRUE(data->reloading);
  EXPECT_TRUE(ReloadSound()->IsPlaying());
  // Silences the last shot, whose 0.3 s clip is still playing, so that a sound heard after the
  // next press could only come from that press.
  ShotSound()->Stop();
  buttons->ShootGun();
  buttons->ReloadGun();
  EXPECT_FALSE(ShotSound()->IsPlaying()) << "a shot request during a reload is dropped";
  EXPECT_EQ(data->currentAmmo, 0);

  // The loop already ran 0.12 s after the last shot, and 42 frames add 0.84 s. Three more make
  // 1.02 s, just past the reload time of 1 s. A wait begun again by the request at 0.12 s would
  // last until 1.12 s and fail the checks that follow.
  Run(42);  // 0.96 s since the last shot
  EXPECT_TRUE(data->reloading) << "the reload request did not start the wait again";
  EXPECT_EQ(IconsOn(), 0);
  Run(3);
  EXPECT_FALSE(data->reloading);
  EXPECT_EQ(data->currentAmmo, 3);
  EXPECT_EQ(IconsOn(), 3);
}

TEST_F(GunScene, ReloadRequestsStartAReloadOnlyWhereTheyShould) {
  struct Case {
    const char* name;
    bool gunActive;
    bool alreadyReloading;
    bool expectStart;
  };
  const Case cases[] = {
      {"full magazine, gun active: reloads all the same", true, false, true},
      {"gun object switched off: nothing", false, false, false},
      {"a reload already runs: ignored", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Settle();
    // Sets only the flag, with no reload routine behind it. The routine count below then tells
    // whether the request started one.
    data->reloading = c.alreadyReloading;
    gun->gameObject().SetActive(c.gunActive);
    ReloadSound()->Stop();
    buttons->ReloadGun();
    EXPECT_EQ(ReloadSound()->IsPlaying(), c.expectStart);
    EXPECT_EQ(engine.RoutineCount() > 0, c.expectStart);
    // Leave the gun as it was for the next case; a deactivation ends any reload.
    gun->gameObject().SetActive(false);
    gun->gameObject().SetActive(true);
    // Clears the flag set by hand, so that the next case does not begin in a reload.
    data->reloading = false;
    Run(1);
  }
  EXPECT_EQ(cd::Log::Count(cd::LogLevel::Error, ""), 0);
}

TEST_F(GunScene, AReloadCutOffByDeactivationLeavesTheMagazineEmptyAndTheNextShotReloads) {
  Settle();
  // With one bullet left, the next shot empties the magazine and starts the reload that the
  // deactivation then cuts off.
  data->currentAmmo = 1;
  buttons->ShootGun();
  ASSERT_TRUE(data->reloading);
  gun->gameObject().SetActive(false);
  EXPECT_FALSE(data->reloading);
  // Waits 1.2 s, longer than the reload time, so a reload that survived the deactivation would
  // have had time to finish.
  Run(60);
  gun->gameObject().SetActive(true);
  Run(1);
  // Switching the gun on again does not refill it, unlike its first activation.
  EXPECT_EQ(data->currentAmmo, 0) << "the cut-off reload never refilled";

  ShotSound()->Stop();
  buttons->ShootGun();
  EXPECT_FALSE(ShotSound()->IsPlaying()) << "an empty magazine reloads instead of firing";
  EXPECT_TRUE(data->reloading);
  Run(55);
  EXPECT_EQ(data->currentAmmo, 3);
}

TEST_F(GunScene, EveryActivatedGunAnswersOnePressAndADestroyedOneNoLonger) {
  // A second gun spawned from the first shares its asset, and so its magazine.
  cd::GameObject* copy = engine.Spawn(gun->gameObject());
  Gun* second = copy->GetComponent<Gun>();
  // Both guns must point at the same asset; the ammo counts below rest on one shared magazine.
  ASSERT_EQ(second->gunData.get(), data);
  Settle();
  EXPECT_EQ(PlayerShoot::shootInput.Count(), 2u);

  buttons->ShootGun();
  // One press takes the shared count from 3 to 1, and two hits of 10 damage take the health from
  // 100 to 80.
  EXPECT_EQ(data->currentAmmo, 1) << "both guns fired on one press";
  EXPECT_FLOAT_EQ(person->health, 80) << "and both rays hit";

  engine.Destroy(copy);
  // Lets the destruction take effect and also passes the 0.12 s the remaining gun needs before it
  // can fire again.
  Run(6);
  EXPECT_EQ(PlayerShoot::shootInput.Count(), 1u);
  EXPECT_EQ(PlayerShoot::reloadInput.Count(), 1u);
  buttons->ShootGun();
  EXPECT_EQ(data->currentAmmo, 0);
  EXPECT_FLOAT_EQ(person->health, 70);

  engine.DestroyAll();
  // The button events are static and outlive the scene's objects, so a gun has to withdraw its
  // listener when it is destroyed.
  EXPECT_FALSE(PlayerShoot::shootInput.HasListeners()) << "a scene's end withdraws its guns";
}

TEST_F(GunScene, EveryShotCostsABulletWhateverTheRayMeets) {
  struct Case {
    const char* name;
    cd::Vec3 aim;  // camera rotation, degrees
    int personLayer;
    float maxDistance;
    float expectHealth;
  };
  // The camera stands at the origin, 1 up. A yaw of 45 degrees points it at the wall at (10, 1,
  // 10), and a pitch of -60 points it upwards. The person's box is 1 deep around z = 10, so its
  // near face is at 9.5 and a reach of 9 falls short.
  const Case cases[] = {
      {"the pedestrian: hurt", {0, 0, 0}, 0, 50, 90},
      {"a wall without damage: only a bullet", {0, 45, 0}, 0, 50, 100},
      {"the sky: only a bullet", {-60, 0, 0}, 0, 50, 100},
      {"the pedestrian beyond the ray's reach", {0, 0, 0}, 0, 9, 100},
      {"the pedestrian on the layer rays ignore", {0, 0, 0}, cd::kIgnoreRaycastLayer, 50, 100},
      {"an endless reach: the pedestrian",
       {0, 0, 0},
       0,
       std::numeric_limits<float>::infinity(),
       90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs the spacing since the previous case's shot to have passed.
    Settle();
    person->health = 100;
    person->gameObject().layer = c.personLayer;
    gun->cam->SetRotation(cd::EulerDegrees(c.aim));
    data->maxDistance = c.maxDistance;
    data->currentAmmo = 3;
    // Smoke from earlier cases may still be in the scene, so only the increase is checked.
    const int smoke = CountRoots("Smoke");
    ShotSound()->Stop();

    buttons->ShootGun();
    EXPECT_FLOAT_EQ(person->health, c.expectHealth);
    EXPECT_EQ(data->currentAmmo, 2);
    EXPECT_TRUE(ShotSound()->IsPlaying());
    Run(1);
    EXPECT_EQ(CountRoots("Smoke"), smoke + 1);
    // The shot widens the view by 2 degrees. This is read one frame after the shot; five more
    // frames bring the total to 0.12 s, when the view must be back at 60.
    EXPECT_EQ(gun->TPSCamera->fov, 62);
    Run(5);
    EXPECT_EQ(gun->TPSCamera->fov, 60) << "the kick lasts 0.1 s";
  }
}

TEST_F(GunScene, AMagazineLargerThanItsIconsIsReportedOnceAndNeverReadPast) {
  // Changed before the first frame, so that activation already sees five bullets against three
  // icons.
  data->magSize = 5;
  Settle();
  EXPECT_EQ(
      cd::Log::Count(cd::LogLevel::Error, "has 3 bullet icons in GunAmmo for a magazine of 5"), 1);
  // The counts after each shot run 4, 3, 2, 1, 0. Indices 4 and 3 have no icon and must be passed
  // over; the last three shots each hide one.
  for (int shot = 0; shot < 5; ++shot) {
    buttons->ShootGun();
    Run(6);
  }
  EXPECT_EQ(IconsOn(), 0);
  EXPECT_TRUE(data->reloading);
  // With the 0.12 s already run after the fifth shot, this makes 1.12 s, past the reload time. The
  // refill restores five bullets but can light only three icons.
  Run(50);
  EXPECT_EQ(data->currentAmmo, 5);
  EXPECT_EQ(IconsOn(), 3);
}

TEST(WeaponSwayTest, TiltsWithTheLookInputOfEitherSourceAndEasesBackToRest) {
  struct Case {
    const char* name;
    cd::Vec2 touch, joystick;
    cd::Vec3 expectEuler;  // pitch, yaw, roll in degrees
  };
  // Sensitivity 2: the touch input wins when it is not zero.
  const Case cases[] = {
      {"touch look turns it", {3, 1}, {5, 5}, {-2, 6, 0}},
      {"joystick when touch is still", {0, 0}, {-1, 0}, {0, -2, 0}},
      {"no input: rest", {0, 0}, {0, 0}, {0, 0, 0}},
  };
  cd::EngineRunner engine;
  cd::GameObject* model = engine.CreateObject("Model");
  auto* sway = model->AddComponent<WeaponSway>();
  sway->speed = 5;
  sway->sensitivityMultiplier = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnFootTouchController::MobileInputX = c.touch.x;
    OnFootTouchController::MobileInputY = c.touch.y;
    OnScreenJoystick::MobileInputX = c.joystick.x;
    OnScreenJoystick::MobileInputY = c.joystick.y;
    // Runs 4 s so that the easing has practically arrived; the model starts each case from the
    // tilt the previous one left.
    for (int i = 0; i < 200; ++i) engine.Frame(0.02);
    const cd::Quat want = glm::angleAxis(glm::radians(c.expectEuler.x), cd::Vec3(1, 0, 0)) *
                          glm::angleAxis(glm::radians(c.expectEuler.y), cd::Vec3(0, 1, 0));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped; a value near 1 means the two agree.
    EXPECT_GT(std::abs(glm::dot(model->LocalRotation(), want)), 0.99999f);
  }
  cd::GameState::ResetAll();
}

}  // namespace
