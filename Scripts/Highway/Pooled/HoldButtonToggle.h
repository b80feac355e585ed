#pragma once
// Shows a set of objects for as long as an on-screen button is held down.
//
// Buttons tell other components about a press only through their operation lists, so the
// button on the same object names these operations:
//   "onPress":   ["/Hud/LookBack:HoldButtonToggle.OnPress"]
//   "onRelease": ["/Hud/LookBack:HoldButtonToggle.OnRelease"]
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class HoldButtonToggle : public cd::Component {
  CD_COMPONENT(HoldButtonToggle)

  // Settings ----------------------------------------------------------------------------------
  std::vector<cd::Ref<cd::GameObject>> targetObjects;  // empty entries are skipped

  /// Switches every non-empty entry of targetObjects on (`state` true) or off.
  void SetObjectsActive(bool state);

  // Button operations -----------------------------------------------------------------------
  void OnPress();
  void OnRelease();

  static void Declare(cd::Fields<HoldButtonToggle>& f);
};
