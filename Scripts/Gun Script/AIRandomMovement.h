#pragma once
// A pedestrian without health that wanders at random over the walkable mesh around a centre
// point: whenever its navigation agent has arrived (within its stopping distance), it picks a
// new wander point within `range` of `centrePoint`.
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace cd {
class NavAgent;
}

class AIRandomMovement : public cd::Component {
  CD_COMPONENT(AIRandomMovement)

  // Settings ----------------------------------------------------------------------------------
  float range = 0;  // metres around centrePoint
  cd::Ref<cd::GameObject> centrePoint;

  // Working values ------------------------------------------------------------------------------
  cd::Ref<cd::NavAgent> agent;  // the agent on the same object, taken on activation

  void OnActivate() override;
  void OnFrameTick() override;
  static void Declare(cd::Fields<AIRandomMovement>& f);
};
