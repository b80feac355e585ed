/*
 * Takes health off the player for each contact tagged "AIGun" and shows the outcome through poses,
 * sound, camera and health bar. OnCollision applies the whole hit at once, then starts two
 * routines that end the camera kick and the hurt pose a moment later. The bar is shared work on
 * the same health value: the frame tick lights segments and the hit darkens them.
 */
#include "Scripts/OnFoot/TPSHurt.h"

#include <string>

#include "Scripts/OnFoot/TPScontrol.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"

CD_REGISTER(TPSHurt);

namespace {
constexpr const char* kGangBulletTag = "AIGun";

void SetActive(const cd::Ref<cd::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void TPSHurt::Declare(cd::Fields<TPSHurt>& f) {
  f.Add("Blood", &TPSHurt::Blood)
      .Add("BloodPos", &TPSHurt::BloodPos)
      .Add("HurtSound", &TPSHurt::HurtSound)
      .Add("TPSCamera", &TPSHurt::TPSCamera)
      .Add("WalkPos", &TPSHurt::WalkPos)
      .Add("ShootPos", &TPSHurt::ShootPos)
      .Add("HurtPos", &TPSHurt::HurtPos)
      .Add("DeathPos", &TPSHurt::DeathPos)
      .Add("DeathScreen", &TPSHurt::DeathScreen)
      .Add("Healthbar", &TPSHurt::Healthbar);
}

void TPSHurt::OnActivate() {
  health = 100;
}

void TPSHurt::SetSegment(size_t k, bool on) {
  // The bounds check lets a bar with fewer than five entries work; the extra steps are then not
  // shown.
  if (k < Healthbar.size()) SetActive(Healthbar[k], on);
}

void TPSHurt::OnFrameTick() {
  // Segments are only switched on here; the hit that reaches a band's floor switches it off.
  if (health == 100) SetSegment(4, true);
  if (health >= 80) SetSegment(3, true);
  if (health >= 60) SetSegment(2, true);
  if (health >= 40) SetSegment(1, true);
  if (health >= 20) SetSegment(0, true);
}

void TPSHurt::OnCollision(const cd::Contact& c) {
  if (c.otherTag != kGangBulletTag) return;
  if (health > 0) {
    health -= kDamage;
    cd::Log::Info(std::to_string(health));
    // Darkens the segment whose floor was just reached: 80 / 20 is 4, and 0 gives segment 0. At 90
    // nothing changes, since 90 % 20 is 10. The tick does not relight it, because segment k needs
    // at least 20 × (k + 1).
    if (health >= 0 && health <= 80 && health % 20 == 0) SetSegment(size_t(health / 20), false);
  }
  // Reads the health after the loss, so the hit that takes 10 to 0 goes straight to the death
  // branch.
  if (health > 0) {
    if (TPSCamera) TPSCamera->fov = TPScontrol::kKickFov;
    StartRoutine(CameraReset());
    SetActive(WalkPos, false);
    SetActive(ShootPos, false);
    SetActive(HurtPos, true);
    StartRoutine(PlayerHurt());
    if (HurtSound) HurtSound->Play();
    if (Blood && BloodPos) engine().Spawn(*Blood, BloodPos->Position(), BloodPos->Rotation());
  } else {
    // Every bullet on the fallen player costs the penalty again.
    cd::Log::Info("0");
    SetActive(WalkPos, false);
    SetActive(DeathPos, true);
    SetActive(DeathScreen, true);
    TPScontrol::Coins = TPScontrol::AddCoins(TPScontrol::Coins, -kDeathPenalty);
  }
}

cd::Routine TPSHurt::CameraReset() {
  co_await cd::WaitGame{0.1};
  if (TPSCamera) TPSCamera->fov = TPScontrol::kRestFov;
}

cd::Routine TPSHurt::PlayerHurt() {
  co_await cd::WaitGame{0.15};
  // A player who fell during the flash stays down: the walking pose must not stand up beside the
  // death pose.
  if (health > 0) SetActive(WalkPos, true);
  SetActive(HurtPos, false);
}
