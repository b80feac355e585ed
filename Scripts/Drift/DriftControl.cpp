/*
 * Scores drifting and shows speed from the static values of VehicleController. Each tick at normal
 * time scale grows the score during a drift, pays a tenth of it into the stored total, and then
 * updates the speed display.
 */
#include "Scripts/Drift/DriftControl.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "Scripts/Format.h"
#include "platform/core/Engine.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Label.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(DriftControl);

namespace {

// OnActivate reads this key and OnFrameTick writes it; under another name, totals already saved
// would not be found.
constexpr const char* kDriftPointsKey = "DriftPoints";

// A long drift keeps adding: the score and the total stop at the largest value a stored integer
// holds rather than wrapping round to a negative total.
int32_t SaturatingAdd(int32_t a, int32_t b) {
  // The sum is formed in 64 bits, so it cannot overflow before the clamp: INT32_MAX plus 5 stays
  // INT32_MAX.
  return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

void SetText(const cd::Ref<cd::Label>& label, std::string text) {
  if (label) label->text = std::move(text);
}

void SetActive(const cd::Ref<cd::GameObject>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

void DriftControl::Declare(cd::Fields<DriftControl>& f) {
  f.Add("DriftPoints", &DriftControl::DriftPoints)
      .Add("DriftText", &DriftControl::DriftText)
      .Add("TotalPointsText", &DriftControl::TotalPointsText)
      .Add("DriftPointSound", &DriftControl::DriftPointSound)
      .Add("SpeedTrigger", &DriftControl::SpeedTrigger)
      .Add("SpeedDisplay", &DriftControl::SpeedDisplay)
      .Add("HighestSpeedText", &DriftControl::HighestSpeedText)
      .Add("SpeedTrackerOn", &DriftControl::SpeedTrackerOn);
}

void DriftControl::OnActivate() {
  TotalPoints = cd::StoredSettings::Of(engine()).GetInt(kDriftPointsKey);
  SetActive(DriftPointSound, false);
  HighestSpeed = 0;
  DriftScore = 0;
}

void DriftControl::OnFrameTick() {
  // The total stays on screen while paused; nothing else moves.
  SetText(TotalPointsText, std::to_string(TotalPoints));
  // Only a scale of exactly 1 passes, so slow motion stops scoring and speed tracking just as a
  // pause does.
  if (time().timeScale != 1) return;

  if (cd::VehicleController::IsDriftNow) {
    SetActive(DriftPointSound, true);
    SetActive(DriftText, true);
    DriftScore = SaturatingAdd(DriftScore, kScorePerFrame);
    SetText(DriftPoints, "x" + std::to_string(DriftScore));
    // Integer division drops the rest: a score of 57 adds 5, and one below 10 adds nothing.
    TotalPoints = SaturatingAdd(TotalPoints, DriftScore / 10);
    cd::StoredSettings::Of(engine()).SetInt(kDriftPointsKey, TotalPoints);
  }
  if (!cd::VehicleController::IsDriftNow) {
    SetActive(DriftText, false);
    SetActive(DriftPointSound, false);
  }

  const float speed = cd::VehicleController::StaticSpeed;
  if (speed >= float(SpeedTrackerOn)) {
    SetActive(SpeedTrigger, true);
    ShowSpeed(speed);
  } else {
    SetActive(SpeedTrigger, false);
  }
}

void DriftControl::ShowSpeed(float speed) {
  SetText(SpeedDisplay, fmt_cd::F0(speed) + " KM/H");
  // Reached only from SpeedTrackerOn upwards, so slower speeds never set a record.
  if (speed > HighestSpeed) {
    HighestSpeed = speed;
    SetText(HighestSpeedText, fmt_cd::F0(HighestSpeed) + " KM/H");
  }
}
