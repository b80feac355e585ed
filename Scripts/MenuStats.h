#pragma once
// The menu's statistics panel: the highway records, read from the stored settings when the panel
// opens.
#include "platform/core/Component.h"

namespace cd {
class Label;
}

class MenuStats : public cd::Component {
  CD_COMPONENT(MenuStats)

  void OnActivate() override;
  static void Declare(cd::Fields<MenuStats>& f);

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::Label> HighestDistanceText;  // "1532 M"
  cd::Ref<cd::Label> HighestSpeedText;     // "187 KM/H"
  cd::Ref<cd::Label> TotalDistanceText;    // "8450 M"

  // Working values: the stored records at activation ---------------------------------------
  int32_t HighestDistance = 0;  // "RunnerHighestDistance"
  int32_t HighestSpeed = 0;     // "HighSpeed"
  int32_t TotalDistance = 0;    // "TotalDistance"
};
