#pragma once
// A race against the clock. On the object with the finish trigger: the time left counts down on
// screen from RaceFinishTimer; reaching the finish first pays RaceWinPoints into the wallet
// "coins" and marks "Race1", "Race2" or "Race3" as won (the showroom's race locks read them);
// when the time is up the lost panel shows and this object switches off, finish and all.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class Label;
}

class RaceControl : public cd::Component {
  CD_COMPONENT(RaceControl)

  // Settings ----------------------------------------------------------------------------------
  int32_t RaceIndex = 0;         // 0, 1, 2 mark "Race1", "Race2", "Race3"; others mark nothing
  float RaceFinishTimer = 0;     // the time limit, seconds of game time
  cd::Ref<cd::Label> timerText;  // the time left, "1:05"
  cd::Ref<cd::GameObject> RaceWonPanel;
  cd::Ref<cd::GameObject> RaceLostPanel;
  int32_t RaceWinPoints = 0;         // coins a win pays
  cd::Ref<cd::Label> CurrentPoints;  // the wallet at activation

  // Working values ------------------------------------------------------------------------------
  float startTime = 0;     // level time at activation
  bool RaceWon = false;    // set at the first finish contact: the clock stops, nothing more pays
  int32_t CoinPoints = 0;  // "coins" at activation, then the wallet as the payment left it

  /// The time left as the race shows it: whole minutes, ":" or ":0", the rounded seconds
  /// (65.3 s → "1:05", 9.6 s → "0:10"). Seconds that round to 60 carry into the minutes, and no
  /// time below 0 is shown (the race is lost by then).
  static std::string TimerText(double secondsLeft);
  /// The stored key RaceIndex marks on a win, or nullptr for an index outside 0 to 2.
  static const char* RaceKey(int32_t raceIndex);

  void OnActivate() override;
  void OnFrameTick() override;
  void OnTriggerEnter(const cd::Contact& c) override;
  static void Declare(cd::Fields<RaceControl>& f);
};
