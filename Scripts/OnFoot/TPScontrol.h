#pragma once
// The walking player's own actions in the open city: the gun shot and the fist punch of the
// on-foot controls (pose objects, sounds, a muzzle bullet and smoke, a short camera kick), the
// coin counter, the footsteps, and the values the street gang and the pick-ups read from it.
// Walking itself is the character package's; this script never moves the player.
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"
#include "platform/core/Math.h"

namespace cd {
class AudioSource;
class Camera;
class Label;
}  // namespace cd

class TPScontrol : public cd::Component {
  CD_COMPONENT(TPScontrol)

  // Game state --------------------------------------------------------------------------------
  /// The level's working copy of the wallet: loaded from "coins" at activation, written back
  /// only by a coin pick-up. Change it through AddCoins, which keeps it within 0..INT32_MAX.
  CD_STATE(int32_t, Coins);
  /// The walking character's position object itself, so readers always see where it is now.
  CD_STATE(cd::Ref<cd::GameObject>, PlayerPosStatic);
  CD_STATE(cd::Ref<cd::AudioSource>, AIHurtStatic);            // a gang member's hurt cry
  CD_STATE(cd::Ref<cd::AudioSource>, MoneyEarnedSoundStatic);  // the coin sound

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> FistMode1;          // first punch pose
  cd::Ref<cd::GameObject> FistMode2;          // second punch pose
  cd::Ref<cd::GameObject> GunShootMode;       // shooting pose
  cd::Ref<cd::GameObject> WalkMode;           // on whenever no attack is shown
  cd::Ref<cd::Camera> TPSCamera;              // the follow camera; kicked to 58 degrees, back to 60
  cd::Ref<cd::GameObject> bulletSpawnPoint1;  // muzzle: where the bullet starts and flies
  cd::Ref<cd::GameObject> bulletPrefab;       // template with a rigid body
  cd::Ref<cd::GameObject> SmokeSpawnPoint;
  cd::Ref<cd::GameObject> SmokePrefab;  // template
  cd::Ref<cd::AudioSource> GunSound;
  cd::Ref<cd::AudioSource> FistSound;
  cd::Ref<cd::AudioSource> AIHurt;
  cd::Ref<cd::GameObject> PlayerPos;  // the walking character's position object
  cd::Ref<cd::Label> CurrentCoins;    // coin counter: 1250
  cd::Ref<cd::AudioSource> MoneyEarnedSound;
  cd::Ref<cd::AudioSource> PlayerRunningSound;  // footsteps while "WalkNow" is above 0.1

  // Numbers of the game -----------------------------------------------------------------------
  static constexpr float kKickFov = 58;      // degrees, during a camera kick
  static constexpr float kRestFov = 60;      // degrees
  static constexpr float kBulletSpeed = 50;  // units per second along the muzzle's forward axis

  /// `coins` + `delta`, held to 0..INT32_MAX instead of wrapping: every change of the wallet goes
  /// through here, so a huge pick-up stops at the largest value and a loss stops at 0.
  static int32_t AddCoins(int32_t coins, int64_t delta);

  // Button operations -----------------------------------------------------------------------
  /// Fires one shot: shooting pose for 0.5 s, a camera kick, a bullet and smoke, the shot sound.
  /// Every press fires; nothing limits the rate.
  void GunShoot();
  /// One punch of two strikes, 0.15 s each, with one punch sound and a camera kick.
  void FistPunch();

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<TPScontrol>& f);

 private:
  cd::Routine GunShootAnim();
  cd::Routine CameraReset();
  cd::Routine FistPunchAnim1();
  cd::Routine FistPunchAnim2();
  void SetFov(float degrees);
};
