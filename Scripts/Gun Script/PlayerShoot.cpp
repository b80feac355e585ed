/*
 * Turns two button operations into events that guns listen to; a press with no listener does
 * nothing.
 */
#include "Scripts/Gun Script/PlayerShoot.h"

CD_REGISTER(PlayerShoot);

void PlayerShoot::Declare(cd::Fields<PlayerShoot>& f) {
  f.Op("ShootGun", &PlayerShoot::ShootGun).Op("ReloadGun", &PlayerShoot::ReloadGun);
}

void PlayerShoot::ShootGun() {
  if (shootInput.HasListeners()) shootInput.Raise();
}

void PlayerShoot::ReloadGun() {
  if (reloadInput.HasListeners()) reloadInput.Raise();
}
