#pragma once
// Despawning of gang members.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class DestroyAIChar : public cd::Component {
  CD_COMPONENT(DestroyAIChar)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(float, Timer);  // shared despawn delay in seconds; each gang member uses its own
};
