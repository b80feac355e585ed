/*
 * Runs the on-foot attacks, the coin label and the footsteps, and publishes values for other
 * scripts. An attack swaps the walking pose for an attack pose, kicks the camera and starts
 * routines that undo both after fixed waits of game time. Activation fills the shared coins and
 * sounds from the store and the settings; the frame tick then refreshes the player position and
 * the label. TPSHurt uses the same coins, AddCoins and camera angles.
 */
#include "Scripts/OnFoot/TPScontrol.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"

CD_REGISTER(TPScontrol);

namespace {

void SetActive(const cd::Ref<cd::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void Play(const cd::Ref<cd::AudioSource>& s) {
  if (s) s->Play();
}

// A copy of `prefab` at the pose of `at`; nullptr when either is missing.
cd::GameObject* SpawnAt(cd::Engine& engine, const cd::Ref<cd::GameObject>& prefab,
                        const cd::Ref<cd::GameObject>& at) {
  if (!prefab || !at) return nullptr;
  return engine.Spawn(*prefab, at->Position(), at->Rotation());
}

}  // namespace

void TPScontrol::Declare(cd::Fields<TPScontrol>& f) {
  f.Add("FistMode1", &TPScontrol::FistMode1)
      .Add("FistMode2", &TPScontrol::FistMode2)
      .Add("GunShootMode", &TPScontrol::GunShootMode)
      .Add("WalkMode", &TPScontrol::WalkMode)
      .Add("TPSCamera", &TPScontrol::TPSCamera)
      .Add("bulletSpawnPoint1", &TPScontrol::bulletSpawnPoint1)
      .Add("bulletPrefab", &TPScontrol::bulletPrefab)
      .Add("SmokeSpawnPoint", &TPScontrol::SmokeSpawnPoint)
      .Add("SmokePrefab", &TPScontrol::SmokePrefab)
      .Add("GunSound", &TPScontrol::GunSound)
      .Add("FistSound", &TPScontrol::FistSound)
      .Add("AIHurt", &TPScontrol::AIHurt)
      .Add("PlayerPos", &TPScontrol::PlayerPos)
      .Add("CurrentCoins", &TPScontrol::CurrentCoins)
      .Add("MoneyEarnedSound", &TPScontrol::MoneyEarnedSound)
      .Add("PlayerRunningSound", &TPScontrol::PlayerRunningSound);
  f.Op("GunShoot", &TPScontrol::GunShoot).Op("FistPunch", &TPScontrol::FistPunch);
}

int32_t TPScontrol::AddCoins(int32_t coins, int64_t delta) {
  // Adds in 64 bits, so the sum cannot wrap before it is clamped: 500 coins with a delta of -2000
  // make -1500, which becomes 0.
  const int64_t sum = int64_t(coins) + delta;
  return int32_t(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

void TPScontrol::OnActivate() {
  // Copies the setting into shared state, where other scripts can reach the sound without holding
  // this component.
  AIHurtStatic = AIHurt;
  // A wallet below 0 can only come from a damaged store; the working copy starts at 0 then.
  Coins = AddCoins(0, cd::StoredSettings::Of(engine()).GetInt("coins"));
  MoneyEarnedSoundStatic = MoneyEarnedSound;
}

void TPScontrol::OnFrameTick() {
  // Set again on each tick, so the shared reference follows a change of the PlayerPos setting; it
  // is not filled at activation.
  PlayerPosStatic = PlayerPos;
  if (CurrentCoins) CurrentCoins->text = std::to_string(Coins);
  if (cd::AudioSource* steps = PlayerRunningSound.get()) {
    if (cd::Input::Of(engine()).Axis("WalkNow") > 0.1f) {
      // Starts the sound only when it is not already playing; without the test it would be started
      // anew on each frame of walking.
      if (!steps->IsPlaying()) steps->Play();
    } else {
      steps->Stop();
    }
  }
}

// Attacks ------------------------------------------------------------------------------------

void TPScontrol::GunShoot() {
  SetActive(GunShootMode, true);
  SetActive(WalkMode, false);
  SetFov(kKickFov);
  StartRoutine(GunShootAnim());
  StartRoutine(CameraReset());
  // A bullet comes back only when both the prefab and the muzzle are set, so the muzzle can be
  // used below without another check. A template without a rigid body still spawns but gets no
  // velocity here.
  if (cd::GameObject* bullet = SpawnAt(engine(), bulletPrefab, bulletSpawnPoint1)) {
    if (auto* body = bullet->GetComponent<cd::Rigidbody>())
      body->SetVelocity(bulletSpawnPoint1->Forward() * kBulletSpeed);
  }
  SpawnAt(engine(), SmokePrefab, SmokeSpawnPoint);
  Play(GunSound);
}

void TPScontrol::FistPunch() {
  Play(FistSound);
  SetActive(FistMode1, true);
  SetActive(WalkMode, false);
  StartRoutine(FistPunchAnim1());
  SetFov(kKickFov);
  StartRoutine(CameraReset());
}

cd::Routine TPScontrol::GunShootAnim() {
  co_await cd::WaitGame{0.5};
  SetActive(GunShootMode, false);
  SetActive(WalkMode, true);
  // CameraReset has already restored the angle 0.1 s after the shot; this sets the resting value
  // once more as the pose ends.
  SetFov(kRestFov);
}

cd::Routine TPScontrol::CameraReset() {
  co_await cd::WaitGame{0.1};
  SetFov(kRestFov);
}

cd::Routine TPScontrol::FistPunchAnim1() {
  co_await cd::WaitGame{0.15};
  SetActive(FistMode1, false);
  SetActive(FistMode2, true);
  // The second strike starts from here, so its wait begins when the first ends: the walking pose
  // returns 0.15 + 0.15 = 0.3 s after the press.
  StartRoutine(FistPunchAnim2());
}

cd::Routine TPScontrol::FistPunchAnim2() {
  co_await cd::WaitGame{0.15};
  SetActive(FistMode2, false);
  SetActive(WalkMode, true);
}

void TPScontrol::SetFov(float degrees) {
  if (TPSCamera) TPSCamera->fov = degrees;
}
