#pragma once
// Body paint buttons and colour cycling.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class BodyColorControl : public cd::Component {
  CD_COMPONENT(BodyColorControl)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(int32_t, BDcolor);  // index into each car's list of body materials
};
