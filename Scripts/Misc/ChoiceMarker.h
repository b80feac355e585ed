#pragma once
// Shows which of a row of choice buttons is the one in force: of the objects in `Marks` (one per
// value, in value order) the one at the current value of `choice` is on and the others off. The
// value is read each frame, so a choice made anywhere (the settings, the driving-style panel, a
// level) shows at once.
//
// `choice` is one of "ControlType" (0 buttons, 1 wheel), "DrivingStyle" (0 normal, 1 sport,
// 2 drift), "Shadows" (0 soft, 1 none), "BodyPaint" (0 the car's own, then the paints) and
// "WheelPaint".
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class ChoiceMarker : public cd::Component {
  CD_COMPONENT(ChoiceMarker)

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<ChoiceMarker>& f);

  /// The current value of `choice`; -1 for a name that is not one of the above.
  int Current() const;

  // Settings ----------------------------------------------------------------------------------
  std::string choice;
  std::vector<cd::Ref<cd::GameObject>> Marks;  // entries may be unset: that value shows no mark

 private:
  void Show();
};
