/*
 * Steers an opponent car along its waypoints by writing the inputs of the VehicleController on the
 * same object. OnActivate finds that controller, takes it from the player and starts its engine.
 * Each physics tick then holds the car, moves on to the next waypoint, or turns the bearing of the
 * current one into steering, throttle and brake.
 */
#include "platform/vehicle/OpponentDriver.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/vehicle/VehicleController.h"

namespace cd {

namespace {
constexpr float kRadToDeg = 57.29577951308232f;
}

void OpponentDriver::Declare(Fields<OpponentDriver>& f) {
  f.Add("waypoints", &OpponentDriver::waypoints);
  f.Add("closedLoop", &OpponentDriver::closedLoop);
  f.Add("allowToDrive", &OpponentDriver::allowToDrive);
  f.Add("targetSpeed", &OpponentDriver::targetSpeed);
  f.Add("cornerSpeed", &OpponentDriver::cornerSpeed);
  f.Add("reachRadius", &OpponentDriver::reachRadius);
}

void OpponentDriver::OnActivate() {
  car_ = gameObject().GetComponent<VehicleController>();
  if (!car_) {
    Log::Error("OpponentDriver of " + gameObject().Path() +
               " has no VehicleController on its object; it cannot drive.");
    return;
  }
  car_->playerControl = false;
  car_->StartEngineNow();
}

void OpponentDriver::OnPhysicsTick() {
  if (!car_) return;
  VehicleController& car = *car_;
  // Set again each tick, since a controller with playerControl on overwrites its inputs from
  // DriverInput.
  car.playerControl = false;
  // The handbrake is needed too: in VehicleController::Drive the brake alone at a standstill
  // selects reverse, and the car would back away.
  auto hold = [&car] {
    car.throttleInput = 0;
    car.steerInput = 0;
    car.brakeInput = 1;
    car.handbrakeInput = 1;
  };
  const int n = static_cast<int>(waypoints.size());
  if (!allowToDrive || finished_ || n == 0) {
    hold();
    return;
  }
  // Skip waypoints that have been destroyed.
  for (int tries = 0; tries < n && !waypoints[next_ % n]; ++tries) next_ = (next_ + 1) % n;
  GameObject* wp = waypoints[next_ % n].get();
  if (!wp) {
    hold();
    return;
  }
  const Vec3 pos = gameObject().Position();
  Vec3 to = wp->Position() - pos;
  to.y = 0;
  if (glm::length(to) < reachRadius) {
    ++passed_;
    if (next_ + 1 >= n && !closedLoop) {
      finished_ = true;
      hold();
      return;
    }
    next_ = (next_ + 1) % n;
    return;
  }
  const Vec3 local = glm::inverse(gameObject().Rotation()) * to;
  const float angle = std::atan2(local.x, local.z) * kRadToDeg;  // positive: to the right
  const float lock = std::max(car.MaxSteerAngleNow(), 1.f);
  car.steerInput = std::clamp(angle / lock, -1.f, 1.f);
  const float turn = std::min(std::abs(angle) / 90.f, 1.f);
  // With speeds of 70 and 35, a waypoint 45 degrees off the nose gives turn 0.5 and 52.5 km/h.
  const float want = targetSpeed + (cornerSpeed - targetSpeed) * turn;
  const float speed = car.Speed();
  car.handbrakeInput = 0;
  car.throttleInput = std::clamp((want - speed) / 10.f, 0.f, 1.f);
  // Braking starts beyond 8 km/h too fast, at about 0.4, and is full at 20. The forward speed test
  // keeps the brake from selecting reverse.
  car.brakeInput = (speed > want + 8 && car.ForwardSpeed() > 0.5f)
                       ? std::clamp((speed - want) / 20.f, 0.f, 1.f)
                       : 0.f;
}

void AllowToDrive(VehicleController& car, bool allow) {
  if (auto* d = car.gameObject().GetComponent<OpponentDriver>()) {
    d->allowToDrive = allow;
    return;
  }
  Log::Error("AllowToDrive: the car " + car.gameObject().Path() + " has no OpponentDriver.");
}

CD_REGISTER(OpponentDriver);

}  // namespace cd
