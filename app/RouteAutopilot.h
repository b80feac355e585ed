#pragma once
// The runner's --autopilot in levels that lay out a route: a bot that drives the player's car
// through the input axes only, as a player's thumbs would, from point to point of the level's
// object named "AutopilotRoute" and to a stop on its last point.
//
// The route's children are its points, in order. A point's RoutePoint (platform/vehicle) gives
// the speed to hold toward it, how close counts as reached, how long into the level to wait
// before setting off toward it and whether to drift into the turn toward it; a child without one
// takes RoutePoint's defaults. The bot slows
// for sharp turns and for the last point, backs out when it is stuck against something, and
// starts the route again when the level is loaded again.
#include "platform/core/Ref.h"

namespace cd {
class Engine;
class GameObject;
class Input;
class VehicleController;
}  // namespace cd

class RouteAutopilot {
 public:
  /// The route object of the current scene, or nullptr when it has none (the highway bot drives).
  static cd::GameObject* FindRoute(const cd::Engine& engine);

  /// Looks at the scene and sets the driving axes for the coming frame. Call before each frame.
  void Drive(cd::Engine& engine, cd::Input& input);

  /// Index of the point the bot is heading for; the number of points once it has arrived.
  int NextPoint() const { return next_; }
  /// True once the car stands at the last point.
  bool Arrived() const { return arrived_; }

 private:
  void Restart();
  void Hold(cd::Input& input, bool brake);

  cd::Ref<cd::GameObject> route_;
  cd::Ref<cd::VehicleController> car_;
  double lastLevelTime_ = 0;
  int next_ = 0;
  bool arrived_ = false;
  float stuckFor_ = 0;       // seconds the car has not moved while asked to
  float backingFor_ = 0;     // seconds of backing out left
  float kickFor_ = 0;        // seconds of handbrake left that throw the car into a drift
  float driftCooldown_ = 0;  // seconds before the next drift may start
};
