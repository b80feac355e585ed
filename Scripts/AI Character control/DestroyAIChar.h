#pragma once
// Removes a spawned gang member LocalTimer seconds of game time after its first frame tick, dead
// or alive. The gang zones also write the shared Timer (60 at each batch, 1 when the player
// leaves), but a gang member keeps to its own delay: following the shared one would make it
// vanish a second after the player steps out of the zone, in plain sight.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class DestroyAIChar : public cd::Component {
  CD_COMPONENT(DestroyAIChar)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(float, Timer);  // shared despawn delay in seconds; each gang member uses its own

  // Settings ----------------------------------------------------------------------------------
  float LocalTimer = 0;        // seconds of game time
  bool UseLocalTimer = false;  // set on every frame tick: the own delay always applies

  void OnFrameTick() override;
  static void Declare(cd::Fields<DestroyAIChar>& f);

 private:
  bool requested_ = false;
};
