#pragma once
// The parking spot of a parking level, on the object with the spot's trigger volume. Whatever
// drives (or is pushed) into the volume wins the level: the win panel comes up and the level's
// scene index counts as completed in the shared progress "RaceComplete".
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

class ParkComplete : public cd::Component {
  CD_COMPONENT(ParkComplete)

  // Settings ----------------------------------------------------------------------------------
  cd::Ref<cd::GameObject> ParkWinPanel;

  // Working values ----------------------------------------------------------------------------
  int32_t RacesCompleted = 0;  // "RaceComplete" as read on activation

  void OnActivate() override;
  void OnTriggerEnter(const cd::Contact& c) override;
  static void Declare(cd::Fields<ParkComplete>& f);
};
