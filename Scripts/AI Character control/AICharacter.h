#pragma once
// A street-gang member, on its root (which has a rigid body). It strolls until first hurt, then
// for the rest of its life either stands and shoots at the walking player or runs. Every hit by
// something tagged "Gun" (entering trigger or collision) or by a car (a collision with "Car")
// costs 10; at 0 or below it falls, drops its money, is frozen and heals the player by the reward
// table. It is heavy (250) while the player walks and light (25) while the player drives.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class Animator;
class AudioSource;
}  // namespace cd

class AICharacter : public cd::Component {
  CD_COMPONENT(AICharacter)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::Animator> anim;  // "Forward" sets the gait
  cd::Ref<cd::GameObject> WalkingPos;
  cd::Ref<cd::GameObject> HurtPos;
  cd::Ref<cd::GameObject> ShootPos;
  cd::Ref<cd::GameObject> MoneyDropped;  // switched on at death
  cd::Ref<cd::GameObject> Blood;         // template, spawned on each hit that does not kill
  cd::Ref<cd::GameObject> BloodPos;
  cd::Ref<cd::AudioSource> GunShoot;
  cd::Ref<cd::GameObject> bulletSpawnPoint;  // muzzle
  cd::Ref<cd::GameObject> bulletPrefab;      // template tagged "AIGun", with a rigid body
  cd::Ref<cd::GameObject> SmokeSpawnPoint;
  cd::Ref<cd::GameObject> SmokePrefab;  // template

  // Working values ------------------------------------------------------------------------------
  int32_t health = 50;          // -10 per hit while at least -10, so never below -20
  int32_t ShootMode = 0;        // 0 stroll, 1 shoot at the player, 2 run; chosen once
  int32_t PlayingHurtAnim = 0;  // 1 during a hurt flash

  // Numbers of the game -----------------------------------------------------------------------
  static constexpr float kHeavyMass = 250;  // while the player walks
  static constexpr float kLightMass = 25;   // while the player drives
  static constexpr float kStrollGait = 0.35f;
  static constexpr float kRunGait = 0.75f;
  static constexpr float kBulletSpeed = 5;      // units per second
  static constexpr double kShotInterval = 1.5;  // seconds of game time

  /// The walking player's health after a gang member falls with the player at `health`:
  /// 10..60 gain 30, 70..90 reach 100, anything else (0, 100) stays.
  static int32_t HealthReward(int32_t health);

  void OnFrameTick() override;
  void OnTriggerEnter(const cd::Contact& c) override;
  void OnCollision(const cd::Contact& c) override;
  static void Declare(cd::Fields<AICharacter>& f);

 private:
  void Hit();
  void Shot();
  cd::Routine PlayerHurt();
  cd::Routine KeepShooting();
};
