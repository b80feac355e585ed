#pragma once
// A hitscan magazine gun on the weapon's object. It answers the shoot and reload buttons
// (PlayerShoot's events): each shot casts a ray from the aiming camera along its forward
// direction, hurts the damageable object it hits, takes a bullet from the magazine of its
// GunData and hides that bullet's icon; an empty magazine reloads by itself after reloadTime.
//
// Ready to fire: no reload runs and more than 60 / fireRate seconds of game time have passed
// since the last shot (or since the gun was made). A request that comes sooner is dropped, not
// queued. The time since the last shot is summed in double precision from the frame steps, and a
// request that comes within kShotSpacingTolerance of the spacing counts as coming exactly at it,
// so a request after steps that add up to exactly the spacing (five of 0.02 s, six of 1/60 s for
// 600 shots a minute) is refused at every frame rate, as it would be in exact arithmetic.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"

namespace cd {
class AudioSource;
class Camera;
}  // namespace cd
class GunData;

class Gun : public cd::Component {
  CD_COMPONENT(Gun)

  // Settings ----------------------------------------------------------------------------------
  std::shared_ptr<GunData> gunData;  // numbers and magazine, maybe shared with other guns
  cd::Ref<cd::GameObject> cam;       // the shot ray starts here and runs along its forward axis
  cd::Ref<cd::AudioSource> GunShootSound;
  cd::Ref<cd::AudioSource> ReloadSound;
  cd::Ref<cd::Camera> TPSCamera;  // its field of view kicks from 60 to 62 for 0.1 s per shot
  cd::Ref<cd::GameObject> SmokeSpawnPoint;
  cd::Ref<cd::GameObject> SmokePrefab;  // muzzle smoke, copied per shot; removes itself
  /// Bullet icons, one per magazine slot. The gun never reads past the list: a list shorter than
  /// magSize (reported once at activation) leaves the missing slots without an icon.
  std::vector<cd::Ref<cd::GameObject>> GunAmmo;

  // Working values ------------------------------------------------------------------------------
  double timeSinceLastShot = 0;  // seconds of game time

  static constexpr double kShotSpacingTolerance = 1e-6;  // seconds
  static constexpr float kKickFov = 62, kRestFov = 60;
  static constexpr double kKickTime = 0.1;      // seconds of game time
  static constexpr float kLongestShot = 10000;  // metres

  // Listeners of PlayerShoot's events ---------------------------------------------------------
  /// A shot request. With an empty magazine it starts the reload instead of firing.
  void Shoot();
  /// A reload request; also called by Shoot. Starts a reload unless one runs or the gun's object
  /// is not active in the scene; a full magazine reloads all the same.
  void StartReload();

  /// True when a shot request now would fire (magazine aside).
  bool ReadyToFire() const;

  void OnActivate() override;
  void OnFrameTick() override;
  void OnDeactivate() override;
  void OnDestroy() override;
  ~Gun() override;
  static void Declare(cd::Fields<Gun>& f);

 private:
  cd::Routine Reload();
  cd::Routine CameraReset();
  void CastShot();
  void SetIcon(int32_t slot, bool on);
  void Withdraw();

  cd::Event::Id shootListener_ = 0, reloadListener_ = 0;
};
