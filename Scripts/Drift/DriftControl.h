#pragma once
// Drift points: every frame tick of drifting raises the running drift score by 25 and adds a
// tenth of it to the lasting total "DriftPoints", which the main menu shows. Once the car is fast
// enough it also shows the current and the highest speed of the level. Scores only at time scale
// exactly 1: paused or in slow motion nothing is earned.
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class Label;
}

class DriftControl : public cd::Component {
  CD_COMPONENT(DriftControl)

  /// Score added per frame tick of drifting.
  static constexpr int32_t kScorePerFrame = 25;

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::Label> DriftPoints;           // the running score, "x1250"
  cd::Ref<cd::GameObject> DriftText;        // active while the car drifts
  cd::Ref<cd::Label> TotalPointsText;       // the lasting total
  cd::Ref<cd::GameObject> DriftPointSound;  // carries the drift sound; active while drifting
  cd::Ref<cd::GameObject> SpeedTrigger;     // active while the speed is at or above SpeedTrackerOn
  cd::Ref<cd::Label> SpeedDisplay;          // "87 KM/H"
  cd::Ref<cd::Label> HighestSpeedText;      // "112 KM/H"
  int32_t SpeedTrackerOn = 0;               // km/h

  // Working values ------------------------------------------------------------------------------
  int32_t DriftScore = 0;   // grows through the whole level, never reset; stops at INT32_MAX
  int32_t TotalPoints = 0;  // "DriftPoints" as loaded, with this level's points; stops at INT32_MAX
  float HighestSpeed = 0;   // km/h, the highest seen at or above the threshold in this level

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<DriftControl>& f);

 private:
  void ShowSpeed(float speed);
};
