#pragma once
// The walking player's health: every gang bullet (a collision with a collider tagged "AIGun")
// costs 10, flashes the hurt pose, kicks the camera, cries and bleeds; the five-segment bar shows
// the health in steps of 20; at 0 the player falls, the death screen opens and the on-foot coin
// count loses 2000 (never below 0), again for every further bullet on the fallen player.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/GameState.h"

namespace cd {
class AudioSource;
class Camera;
}  // namespace cd

class TPSHurt : public cd::Component {
  CD_COMPONENT(TPSHurt)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, health);  // 0 to 100, a multiple of 10; 100 when a TPSHurt activates

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> Blood;     // template, spawned on each hit the player survives
  cd::Ref<cd::GameObject> BloodPos;  // where the blood goes
  cd::Ref<cd::AudioSource> HurtSound;
  cd::Ref<cd::Camera> TPSCamera;
  cd::Ref<cd::GameObject> WalkPos;
  cd::Ref<cd::GameObject> ShootPos;
  cd::Ref<cd::GameObject> HurtPos;  // shown for 0.15 s after a hit
  cd::Ref<cd::GameObject> DeathPos;
  cd::Ref<cd::GameObject> DeathScreen;
  /// Five segments, 0 lowest to 4 highest; segment k stands for the health above 20 × k.
  std::vector<cd::Ref<cd::GameObject>> Healthbar;

  static constexpr int32_t kDamage = 10;
  static constexpr int32_t kDeathPenalty = 2000;  // coins

  void OnActivate() override;
  void OnFrameTick() override;
  void OnCollision(const cd::Contact& c) override;
  static void Declare(cd::Fields<TPSHurt>& f);

 private:
  cd::Routine CameraReset();
  cd::Routine PlayerHurt();
  void SetSegment(size_t k, bool on);
};
