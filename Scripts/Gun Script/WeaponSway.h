#pragma once
// Sways the weapon model with the look input: the model turns toward a pose tilted by the input
// (sensitivityMultiplier degrees per unit) and eases back to rest when the input is zero. The
// on-foot touch controller's look input is used when it is not zero, otherwise the on-screen
// joystick's.
#include "platform/core/Component.h"

class WeaponSway : public cd::Component {
  CD_COMPONENT(WeaponSway)

  // Settings ----------------------------------------------------------------------------------
  float speed = 0;                  // fraction of the way toward the pose per second
  float sensitivityMultiplier = 0;  // degrees of sway per unit of look input

  void OnFrameTick() override;
  static void Declare(cd::Fields<WeaponSway>& f);
};
