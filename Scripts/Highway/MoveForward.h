#pragma once
// Drives its object along its own forward direction at a constant speed of game time.
#include <cstdint>

#include "platform/core/Component.h"

class MoveForward : public cd::Component {
  CD_COMPONENT(MoveForward)

  // Settings ----------------------------------------------------------------------------------
  int32_t speed = 0;  // world units per second of game time

  void OnFrameTick() override;
  static void Declare(cd::Fields<MoveForward>& f);
};
