#pragma once
// A point of a driving route laid out in the level data: the children of a route object, in
// order, are its points. Carries how fast to drive toward it and how close counts as reached.
// The runner's route bot reads the route named "AutopilotRoute".
//
//   {"name": "AutopilotRoute", "children": [
//     {"name": "P1", "position": [0, 0, 40], "components": [{"type": "RoutePoint", "speed": 70}]},
//     {"name": "P2", "position": [30, 0, 80], "components": [{"type": "RoutePoint", "speed":
//     35}]}]}
#include "platform/core/Component.h"

namespace cd {

class RoutePoint : public Component {
  CD_COMPONENT(RoutePoint)
 public:
  static void Declare(Fields<RoutePoint>& f);

  static constexpr float kDefaultSpeed = 50, kDefaultReach = 5;

  float speed = kDefaultSpeed;  // km/h to hold on the way to this point
  float reach = kDefaultReach;  // metres (horizontal) at which the point counts as reached
  float wait = 0;               // seconds of level time before setting off toward this point
  bool drift = false;           // on the way here, throw the car into the turn with the handbrake
};

}  // namespace cd
