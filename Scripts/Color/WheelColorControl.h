#pragma once
// Wheel paint buttons and colour cycling.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class WheelColorControl : public cd::Component {
  CD_COMPONENT(WheelColorControl)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, BDcolor);  // index into each car's list of wheel materials
};
