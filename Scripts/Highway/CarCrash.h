#pragma once
// The highway crash and its records.
#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class CarCrash : public cd::Component {
  CD_COMPONENT(CarCrash)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(float, ContinueDistance);  // metres of earlier attempts of a continued run; never reset
};
