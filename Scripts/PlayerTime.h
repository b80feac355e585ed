#pragma once
// The level clock: the run time, carried across a continue.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameState.h"

class PlayerTime : public cd::Component {
  CD_COMPONENT(PlayerTime)

  // Game state --------------------------------------------------------------------------------
  CD_STATE(std::string, FinalRaceTime);  // the clock as a finish text, "Time: 0" + the time
  CD_STATE(int32_t, CurrentMinutes);
  CD_STATE(int32_t, CurrentSeconds);     // 0 to 59, beyond the minutes
  CD_STATE(float, ContinueTime);         // seconds earlier attempts of a continued run used
};
