#include "Scripts/Gun Script/Gun.h"

#include <algorithm>
#include <string>

#include "Scripts/Gun Script/Interfaces/IDamageable.h"
#include "Scripts/Gun Script/PlayerShoot.h"
#include "Scripts/Gun Script/Scriptable Objects/GunData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

CD_REGISTER(Gun);

void Gun::Declare(cd::Fields<Gun>& f) {
  f.Add("gunData", &Gun::gunData)
      .Add("cam", &Gun::cam)
      .Add("GunShootSound", &Gun::GunShootSound)
      .Add("ReloadSound", &Gun::ReloadSound)
      .Add("TPSCamera", &Gun::TPSCamera)
      .Add("SmokeSpawnPoint", &Gun::SmokeSpawnPoint)
      .Add("SmokePrefab", &Gun::SmokePrefab)
      .Add("GunAmmo", &Gun::GunAmmo);
}

void Gun::OnActivate() {
  // The listeners hold a checked reference, not the pointer: the events outlive every scene.
  const cd::Ref<Gun> self(this);
  shootListener_ = PlayerShoot::shootInput.Add([self] {
    if (Gun* g = self.get()) g->Shoot();
  });
  reloadListener_ = PlayerShoot::reloadInput.Add([self] {
    if (Gun* g = self.get()) g->StartReload();
  });
  if (!gunData) {
    cd::Log::Error("Gun on " + gameObject().Path() + " has no gunData; it cannot fire.");
    return;
  }
  gunData->currentAmmo = gunData->magSize;
  if (GunAmmo.size() < size_t(std::max(gunData->magSize, 0)))
    cd::Log::Error("Gun on " + gameObject().Path() + " has " + std::to_string(GunAmmo.size()) +
                   " bullet icons in GunAmmo for a magazine of " +
                   std::to_string(gunData->magSize) + "; the slots past the list show no icon.");
}

void Gun::OnFrameTick() {
  timeSinceLastShot += time().gameStep;
}

void Gun::OnDeactivate() {
  if (gunData) gunData->reloading = false;
}

void Gun::OnDestroy() {
  Withdraw();
}

Gun::~Gun() {
  Withdraw();
}

void Gun::Withdraw() {
  if (shootListener_) PlayerShoot::shootInput.Remove(shootListener_);
  if (reloadListener_) PlayerShoot::reloadInput.Remove(reloadListener_);
  shootListener_ = reloadListener_ = 0;
}

bool Gun::ReadyToFire() const {
  if (!gunData || gunData->reloading) return false;
  return timeSinceLastShot > 60.0 / double(gunData->fireRate) + kShotSpacingTolerance;
}

void Gun::Shoot() {
  // A gun whose object is out of the active scene (the walker sitting in a car) could neither
  // sound nor time its kick; it keeps listening but does not fire.
  if (!gunData || !IsLive()) return;
  if (gunData->currentAmmo <= 0) {
    StartReload();
    return;
  }
  if (!ReadyToFire()) return;

  if (GunShootSound) GunShootSound->Play();
  if (SmokePrefab && SmokeSpawnPoint)
    engine().Spawn(*SmokePrefab, SmokeSpawnPoint->Position(), SmokeSpawnPoint->Rotation());
  if (TPSCamera) {
    TPSCamera->fov = kKickFov;
    StartRoutine(CameraReset());
  }
  CastShot();

  gunData->currentAmmo -= 1;
  SetIcon(gunData->currentAmmo, false);
  timeSinceLastShot = 0;
  if (gunData->currentAmmo == 0) StartReload();
}

void Gun::CastShot() {
  auto* world = engine().Get<cd::PhysicsWorld>();
  if (!world || !cam) return;
  cd::RaycastHit hit;
  // An endless reach (an infinite maxDistance) is taken as the longest shot rather than handed
  // to the ray cast as infinity.
  const float reach = std::min(gunData->maxDistance, kLongestShot);
  if (!world->Raycast(cam->Position(), cam->Forward(), reach, hit)) return;
  if (!hit.object) return;
  if (auto* target = hit.object->GetComponent<IDamageable>()) target->TakeDamage(gunData->damage);
}

void Gun::StartReload() {
  if (!gunData || gunData->reloading) return;
  // The gun's own flag decides; a routine cannot run while a parent is off either.
  if (!gameObject().ActiveSelf() || !IsLive()) return;
  StartRoutine(Reload());
}

void Gun::SetIcon(int32_t slot, bool on) {
  if (slot < 0 || size_t(slot) >= GunAmmo.size()) return;
  if (cd::GameObject* icon = GunAmmo[size_t(slot)].get()) icon->SetActive(on);
}

cd::Routine Gun::Reload() {
  // The asset is held for the routine's whole life, even if the setting is changed meanwhile.
  const std::shared_ptr<GunData> data = gunData;
  if (ReloadSound) ReloadSound->Play();
  data->reloading = true;
  co_await cd::WaitGame{data->reloadTime};
  data->currentAmmo = data->magSize;
  const size_t shown = std::min(GunAmmo.size(), size_t(std::max(data->magSize, 0)));
  for (size_t i = 0; i < shown; ++i) SetIcon(int32_t(i), true);
  data->reloading = false;
}

cd::Routine Gun::CameraReset() {
  co_await cd::WaitGame{kKickTime};
  if (TPSCamera) TPSCamera->fov = kRestFov;
}
