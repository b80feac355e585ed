/*
 * Activation picks the controller whose index equals CarSelect, prepares it and starts a routine
 * that holds the throttle and then returns control. The two share carController, which the routine
 * looks up again after each wait because the car may be gone by then.
 */
#include "Scripts/Highway/Pooled/AutoDriveStarter.h"

#include "Scripts/CityManager.h"
#include "platform/core/Engine.h"
#include "platform/vehicle/VehicleController.h"

CD_REGISTER(AutoDriveStarter);

void AutoDriveStarter::Declare(cd::Fields<AutoDriveStarter>& f) {
  f.Add("CarsEngine", &AutoDriveStarter::CarsEngine)
      .Add("autoDriveThrottle", &AutoDriveStarter::autoDriveThrottle)
      .Add("autoDriveDuration", &AutoDriveStarter::autoDriveDuration);
}

void AutoDriveStarter::OnActivate() {
  for (size_t i = 0; i < CarsEngine.size(); ++i)
    if (int64_t(i) == CityManager::CarSelect) carController = CarsEngine[i];
  cd::VehicleController* car = carController.get();
  if (!car) return;
  car->StartEngineNow();
  car->handbrakeInput = 0;
  car->brakeInput = 0;
  car->gasCut = false;
  car->playerControl = false;
  StartRoutine(AutoDriveRoutine());
}

cd::Routine AutoDriveStarter::AutoDriveRoutine() {
  float timer = 0;
  // Only game time counts, so frames with a zero step do not shorten the drive-off. A duration of
  // zero or less goes straight to the handover.
  while (timer < autoDriveDuration) {
    cd::VehicleController* car = carController.get();
    if (!car) co_return;  // the car went away with its scene object
    car->throttleInput = autoDriveThrottle;
    car->handbrakeInput = 0;
    timer += float(time().gameStep);
    co_await cd::NextFrame{};
  }
  if (cd::VehicleController* car = carController.get()) {
    car->throttleInput = 0;
    car->playerControl = true;
  }
}
