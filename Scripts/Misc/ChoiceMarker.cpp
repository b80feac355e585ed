/*
 * Turns the setting named by `choice` into an index and compares it with each position in `Marks`.
 * Activation checks the name once; the marks are then redrawn on each tick from static values, so
 * code that changes a setting need not notify this component.
 */
#include "Scripts/Misc/ChoiceMarker.h"

#include <algorithm>
#include <iterator>

#include "Scripts/CityManager.h"
#include "Scripts/Color/BodyColorControl.h"
#include "Scripts/Color/WheelColorControl.h"
#include "platform/core/Log.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(ChoiceMarker);

void ChoiceMarker::Declare(cd::Fields<ChoiceMarker>& f) {
  f.Add("choice", &ChoiceMarker::choice).Add("Marks", &ChoiceMarker::Marks);
}

// A name added here must also go into kKnown in OnActivate, or activation logs an error for it.
int ChoiceMarker::Current() const {
  if (choice == "ControlType") return int(cd::VehicleController::controlType);
  if (choice == "DrivingStyle") return cd::VehicleController::drivingPreset;
  if (choice == "Shadows") return CityManager::ShadowSelect;
  if (choice == "BodyPaint") return BodyColorControl::BDcolor;
  if (choice == "WheelPaint") return WheelColorControl::BDcolor;
  return -1;
}

void ChoiceMarker::OnActivate() {
  static const char* const kKnown[] = {"ControlType", "DrivingStyle", "Shadows", "BodyPaint",
                                      "WheelPaint"};
  if (std::find(std::begin(kKnown), std::end(kKnown), choice) == std::end(kKnown))
    cd::Log::Error("ChoiceMarker on " + gameObject().Path() + ": no choice called \"" + choice +
                   "\"");
  Show();
}

void ChoiceMarker::OnFrameTick() {
  Show();
}

void ChoiceMarker::Show() {
  const int current = Current();
  for (size_t i = 0; i < Marks.size(); ++i) {
    cd::GameObject* mark = Marks[i].get();
    // At -1, or past the end of the list, no index matches and all marks go off.
    const bool on = int(i) == current;
    // Only changes are applied: going from 0 to 2 switches marks 0 and 2 and leaves 1 alone.
    if (mark && mark->ActiveSelf() != on) mark->SetActive(on);
  }
}
