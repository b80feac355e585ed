#pragma once
// Makes the chosen car drive off by itself when the level starts: the engine starts at once, the
// throttle is held for autoDriveDuration seconds of game time with the player's controls off,
// then the car is handed to the player.
#include <vector>

#include "platform/core/Component.h"

namespace cd {
class VehicleController;
}

class AutoDriveStarter : public cd::Component {
  CD_COMPONENT(AutoDriveStarter)

  // Settings ----------------------------------------------------------------------------------
  std::vector<cd::Ref<cd::VehicleController>> CarsEngine;  // in car-index order (CarSelect)
  float autoDriveThrottle = 1;                             // 0..1, held during the drive-off
  float autoDriveDuration = 5;                             // seconds of game time

  // Working values ------------------------------------------------------------------------------
  /// The chosen car's controller; stays empty when CarSelect is outside CarsEngine, and the
  /// drive-off then does nothing.
  cd::Ref<cd::VehicleController> carController;

  void OnActivate() override;
  static void Declare(cd::Fields<AutoDriveStarter>& f);

 private:
  /// Holds the throttle once per frame (the first pass in the frame of activation) until the
  /// gathered game steps reach autoDriveDuration, then hands over.
  cd::Routine AutoDriveRoutine();
};
