#pragma once
// The shoot and reload buttons, fanned out to every gun. The buttons call the operations below;
// every gun that has been activated listens to both events until it is destroyed, so the buttons
// need no reference to any gun, and one press is answered by every gun of the level.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameState.h"

class PlayerShoot : public cd::Component {
  CD_COMPONENT(PlayerShoot)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(cd::Event, shootInput);   // asks every gun for a shot
  CD_STATE(cd::Event, reloadInput);  // asks every gun for a reload

  // Button operations -------------------------------------------------------------------------
  /// Raises shootInput if anything listens.
  void ShootGun();
  /// Raises reloadInput if anything listens.
  void ReloadGun();

  static void Declare(cd::Fields<PlayerShoot>& f);
};
