#pragma once
// Drift scoring that pays coins.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class DriftPointScriptNormal : public cd::Component {
  CD_COMPONENT(DriftPointScriptNormal)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, TotalPoints);  // the coin total as the drift coin scoring counts it
};
