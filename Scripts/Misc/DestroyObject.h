#pragma once
// Removes its own object, with everything under it, Timer seconds of game time after its first
// frame tick (a Timer of 0: at the end of that frame). The wait stands still while paused.
#include "platform/core/Component.h"

class DestroyObject : public cd::Component {
  CD_COMPONENT(DestroyObject)

  void OnFrameTick() override;
  static void Declare(cd::Fields<DestroyObject>& f);

  // Settings ----------------------------------------------------------------------------------
  float Timer = 0;  // seconds of game time

 private:
  bool requested_ = false;
};
