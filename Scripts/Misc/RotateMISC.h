#pragma once
// A steady turn about the object's own axes, in game time: it stands still while paused.
#include "platform/core/Component.h"

class RotateMISC : public cd::Component {
  CD_COMPONENT(RotateMISC)

  void OnFrameTick() override;
  static void Declare(cd::Fields<RotateMISC>& f);

  // Settings ----------------------------------------------------------------------------------
  int32_t X = 0;  // degrees per second of game time about the object's own x axis
  int32_t Y = 0;
  int32_t Z = 0;
};
