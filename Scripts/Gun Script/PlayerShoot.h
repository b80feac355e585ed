#pragma once
// The shoot and reload buttons, fanned out to every gun.
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameState.h"

class PlayerShoot : public cd::Component {
  CD_COMPONENT(PlayerShoot)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(cd::Event, shootInput);
  CD_STATE(cd::Event, reloadInput);
};
