#pragma once
// Drives a car with a VehicleController around a route of waypoints: steers toward the next
// one, holds a target speed (slower into sharp turns) and moves on when it comes within
// `reachRadius`. While `allowToDrive` is off it brakes and holds still. It takes the car away
// from the player (playerControl off) for as long as it is live.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cd {

class VehicleController;

class OpponentDriver : public Component {
  CD_COMPONENT(OpponentDriver)
 public:
  static void Declare(Fields<OpponentDriver>& f);

  std::vector<Ref<GameObject>> waypoints;
  bool closedLoop = true;    // after the last waypoint, on to the first again
  bool allowToDrive = true;  // the race start releases the car by switching this on
  float targetSpeed = 70;    // km/h on straights
  float cornerSpeed = 35;    // km/h when the next waypoint is 90 degrees off the nose
  float reachRadius = 7;     // m, horizontal distance at which a waypoint counts as passed

  /// Index of the waypoint it is heading for.
  int NextWaypoint() const { return next_; }
  /// Waypoints passed since activation (counts on across laps).
  int Passed() const { return passed_; }
  /// True once an open route has been driven to its end.
  bool Finished() const { return finished_; }

  void OnActivate() override;
  void OnPhysicsTick() override;

 private:
  VehicleController* car_ = nullptr;
  int next_ = 0;
  int passed_ = 0;
  bool finished_ = false;
};

/// Switches an opponent car's permission to drive; does nothing (with an error line) when the
/// car has no OpponentDriver. For race scripts that hold the car's controller.
void AllowToDrive(VehicleController& car, bool allow);

}  // namespace cd
