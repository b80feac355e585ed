#pragma once
// Moves its object in a straight line along world x at a constant speed, drifting MoveAngle
// world z units per x unit, whatever way the object faces: walkers crossing a square, cars on a
// straight backdrop road.
#include "platform/core/Component.h"

class EasyAIMove : public cd::Component {
  CD_COMPONENT(EasyAIMove)

  // Settings ----------------------------------------------------------------------------------
  bool MoveForward = false;  // true toward +x, false toward -x
  float speed = 0;           // metres of x per second of game time
  float MoveAngle = 0;       // z moved per x moved

  void OnFrameTick() override;
  static void Declare(cd::Fields<EasyAIMove>& f);
};
