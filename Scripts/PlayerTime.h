#pragma once
// The level clock: the run time, carried across a continue.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameState.h"

namespace cd {
class Label;
}

class PlayerTime : public cd::Component {
  CD_COMPONENT(PlayerTime)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::Label> timerText;  // the clock display, 1:05

  /// The clock's texts for a run time of `t` seconds: the display ("1:05") and the finish text
  /// ("Time: 01:05"). Seconds that round up to 60 carry into the minutes (59.7 s reads 1:00).
  static void Texts(double t, std::string& display, std::string& finish);

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<PlayerTime>& f);

  // Game state --------------------------------------------------------------------------------
  CD_STATE(std::string, FinalRaceTime);  // the clock as a finish text, "Time: 0" + the time
  CD_STATE(int32_t, CurrentMinutes);
  CD_STATE(int32_t, CurrentSeconds);  // 0 to 59, beyond the minutes
  CD_STATE(float, ContinueTime);      // seconds earlier attempts of a continued run used
};
