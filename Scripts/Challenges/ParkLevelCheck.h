#pragma once
// The level list of the parking levels: on activation it makes usable every level button that the
// shared progress "RaceComplete" has opened. Button i opens once "RaceComplete" exceeds i, so a
// list lays its buttons out by scene index (entries before the first level may be empty). Buttons
// the progress has not reached keep the state the level data gives them.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class Button;
}

class ParkLevelCheck : public cd::Component {
  CD_COMPONENT(ParkLevelCheck)

  // Settings ----------------------------------------------------------------------------------
  std::vector<cd::Ref<cd::Button>> LevelBTN;  // in order; empty entries are skipped

  // Working values ----------------------------------------------------------------------------
  int32_t RacesCompleted = 0;  // "RaceComplete" - 1 as read on activation (-1 on a fresh install)

  void OnActivate() override;
  static void Declare(cd::Fields<ParkLevelCheck>& f);
};
