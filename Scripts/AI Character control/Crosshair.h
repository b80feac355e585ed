#pragma once
// On the trigger volume of the walking player's aim: the aiming mark turns red while a gang
// member ("AIPerson") or a car ("Car") stays in the line of fire, and white when one leaves.
#include "platform/core/Component.h"

namespace cd {
class Image;
}

class Crosshair : public cd::Component {
  CD_COMPONENT(Crosshair)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::Image> CrosshairMark;

  void OnTriggerStay(const cd::Contact& c) override;
  void OnTriggerLeave(const cd::Contact& c) override;
  static void Declare(cd::Fields<Crosshair>& f);
};
