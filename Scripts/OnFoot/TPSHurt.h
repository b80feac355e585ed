#pragma once
// The walking player's health.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class TPSHurt : public cd::Component {
  CD_COMPONENT(TPSHurt)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, health);  // 0 to 100
};
