#pragma once
// Drives its object toward world -z at a constant speed of game time, whichever way it faces.
#include <cstdint>

#include "platform/core/Component.h"

class MoveBackward : public cd::Component {
  CD_COMPONENT(MoveBackward)

  // Settings ----------------------------------------------------------------------------------
  int32_t speed = 0;  // world units per second of game time

  void OnFrameTick() override;
  static void Declare(cd::Fields<MoveBackward>& f);
};
