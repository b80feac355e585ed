/*
 * Drives a gang member from three values: health, ShootMode and PlayingHurtAnim. Both contact
 * handlers lead to Hit, which either lays the body down or starts PlayerHurt; that routine ends
 * the flash and, the first time, draws ShootMode, starting KeepShooting when the draw is 1.
 * OnFrameTick turns the current values into pose, heading and gait. The routines test health again
 * after their waits, because the member can die while they sleep.
 */
#include "Scripts/AI Character control/AICharacter.h"

#include <string>

#include "Scripts/AI Character control/AreaControl.h"
#include "Scripts/OnFoot/TPSHurt.h"
#include "Scripts/OnFoot/TPScontrol.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

CD_REGISTER(AICharacter);

namespace {
constexpr const char* kGunTag = "Gun";
constexpr const char* kCarTag = "Car";

void SetActive(const cd::Ref<cd::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void AICharacter::Declare(cd::Fields<AICharacter>& f) {
  f.Add("anim", &AICharacter::anim)
      .Add("WalkingPos", &AICharacter::WalkingPos)
      .Add("HurtPos", &AICharacter::HurtPos)
      .Add("ShootPos", &AICharacter::ShootPos)
      .Add("MoneyDropped", &AICharacter::MoneyDropped)
      .Add("Blood", &AICharacter::Blood)
      .Add("BloodPos", &AICharacter::BloodPos)
      .Add("GunShoot", &AICharacter::GunShoot)
      .Add("bulletSpawnPoint", &AICharacter::bulletSpawnPoint)
      .Add("bulletPrefab", &AICharacter::bulletPrefab)
      .Add("SmokeSpawnPoint", &AICharacter::SmokeSpawnPoint)
      .Add("SmokePrefab", &AICharacter::SmokePrefab);
}

int32_t AICharacter::HealthReward(int32_t h) {
  // Only whole tens are rewarded: 60 becomes 90 and 70 becomes 100, but 65 fails both tests and
  // comes back as 65.
  if (h >= 10 && h <= 60 && h % 10 == 0) return h + 30;
  if (h >= 70 && h <= 90 && h % 10 == 0) return 100;
  return h;
}

void AICharacter::OnFrameTick() {
  if (health > 0) {
    // The shooting pose waits for the end of a hurt flash. PlayerHurt switches the walking pose
    // back on even for a shooter, and the next tick through this branch switches it off again.
    if (ShootMode == 1 && PlayingHurtAnim == 0) {
      SetActive(WalkingPos, false);
      SetActive(ShootPos, true);
      if (cd::GameObject* player = TPScontrol::PlayerPosStatic.get()) {
        // Turned about the vertical only: a player on a slope must not tip the body over.
        cd::Vec3 target = player->Position();
        const cd::Vec3 here = gameObject().Position();
        target.y = here.y;
        // When the player is straight above or below, the levelled target equals this position and
        // gives no direction, so the old heading is kept.
        if (target != here) gameObject().LookAt(target);
      }
    } else if (anim) {
      anim->SetFloat("Forward", ShootMode == 2 ? kRunGait : kStrollGait);
    }
  }
  if (auto* body = gameObject().GetComponent<cd::Rigidbody>()) {
    const cd::GameObject* walker = AreaControl::OnFootStatic.get();
    // This runs outside the health test, so a fallen body changes mass too. An empty walker
    // reference counts as driving and gives the light mass.
    const float mass = walker && walker->ActiveInScene() ? kHeavyMass : kLightMass;
    if (body->mass != mass) body->mass = mass;
  }
}

void AICharacter::OnTriggerEnter(const cd::Contact& c) {
  if (c.otherTag == kGunTag) Hit();
}

void AICharacter::OnCollision(const cd::Contact& c) {
  if (c.otherTag == kGunTag || c.otherTag == kCarTag) Hit();
}

void AICharacter::Hit() {
  // From 50 the fifth hit reaches 0 and kills. Later hits count down to -20, where the guard stops
  // the subtraction, so health cannot run away however often the body is struck.
  if (health >= -10) health -= 10;
  SetActive(WalkingPos, false);
  if (health <= 0) {
    // Every further hit on the fallen body shows the money and pays the reward again.
    SetActive(HurtPos, false);
    SetActive(ShootPos, false);
    SetActive(MoneyDropped, true);
    TPSHurt::health = HealthReward(TPSHurt::health);
    if (auto* body = gameObject().GetComponent<cd::Rigidbody>()) body->freeze = true;
  } else {
    SetActive(HurtPos, true);
    PlayingHurtAnim = 1;
    StartRoutine(PlayerHurt());
    if (TPScontrol::AIHurtStatic) TPScontrol::AIHurtStatic->Play();
    if (Blood && BloodPos) engine().Spawn(*Blood, BloodPos->Position(), BloodPos->Rotation());
  }
}

void AICharacter::Shot() {
  if (bulletPrefab && bulletSpawnPoint) {
    cd::GameObject* bullet =
        engine().Spawn(*bulletPrefab, bulletSpawnPoint->Position(), bulletSpawnPoint->Rotation());
    if (auto* body = bullet->GetComponent<cd::Rigidbody>())
      body->SetVelocity(bulletSpawnPoint->Forward() * kBulletSpeed);
  }
  if (SmokePrefab && SmokeSpawnPoint)
    engine().Spawn(*SmokePrefab, SmokeSpawnPoint->Position(), SmokeSpawnPoint->Rotation());
}

cd::Routine AICharacter::PlayerHurt() {
  co_await cd::WaitGame{0.15};
  // The member may have died during the wait; going on would show the walking pose over the fallen
  // body.
  if (health <= 0) co_return;
  SetActive(WalkingPos, true);
  SetActive(HurtPos, false);
  PlayingHurtAnim = 0;
  // Hits in quick succession each run their own copy of this routine. Leaving once a mode is
  // chosen keeps the choice for life and lets only one KeepShooting loop start.
  if (ShootMode != 0) co_return;
  // The upper bound is exclusive, so the draw is 1 or 2.
  ShootMode = engine().random.Range(1, 3);
  cd::Log::Info(std::to_string(ShootMode));
  if (ShootMode == 1) {
    // KeepShooting waits before it fires, so together with the direct call below the shots fall at
    // 0, 1.5 and 3 s.
    StartRoutine(KeepShooting());
    Shot();  // the first shot at once, without the shot sound
  }
}

cd::Routine AICharacter::KeepShooting() {
  // One loop rather than a fresh routine per shot: the same shots, one routine alive.
  for (;;) {
    co_await cd::WaitGame{kShotInterval};
    // Tested after the wait, so a member killed between two shots does not fire the next one.
    if (health <= 0) co_return;
    Shot();
    // A fallen player is shot at silently.
    if (TPSHurt::health > 0 && GunShoot) GunShoot->Play();
  }
}
