#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/vehicle/VehicleController.h"

namespace {

bool IsTraffic(std::string_view name) {
  return name == "AIcar" || name == "AIbike";
}

void CollectTraffic(const cd::GameObject& o, std::vector<cd::Vec3>& out) {
  if (!o.ActiveInScene()) return;
  if (IsTraffic(o.name)) out.push_back(o.Position());
  for (const cd::GameObject* c : o.Children()) CollectTraffic(*c, out);
}

}  // namespace

void Autopilot::FindLanes(float carX) {
  // The highways put the player's direction on one side of the centre line: the plate road with
  // three 3.5 m lanes from x = 0 to the right, the pooled road with lanes 3.5 m apart from x = -3.5
  // to the left of its median.
  if (carX >= 0)
    lanes_ = {1.75f, 5.25f, 8.75f};
  else
    lanes_ = {-3.5f, -7.0f, -10.5f};
  targetX_ = lanes_[0];
  float best = 1e9f;
  for (float l : lanes_)
    if (std::abs(l - carX) < best) {
      best = std::abs(l - carX);
      targetX_ = l;
    }
  hasLane_ = true;
}

bool Autopilot::LaneClear(float laneX, float carZ, float ahead, float behind) const {
  for (const cd::Vec3& t : traffic_)
    if (std::abs(t.x - laneX) < 2.6f && t.z > carZ - behind && t.z < carZ + ahead) return false;
  return true;
}

void Autopilot::Drive(cd::Engine& engine, cd::Input& input) {
  // A scene load (a new level, a restart, a continue) starts a new run: the level time goes back.
  if (engine.time.levelTime < lastLevelTime_) {
    hasLane_ = false;
    runTime_ = 0;
  }
  lastLevelTime_ = engine.time.levelTime;
  if (!car_ || !car_->IsLive() || !car_->playerControl) {
    car_.reset();
    std::vector<cd::VehicleController*> cars;
    engine.FindComponents(cars);
    for (cd::VehicleController* c : cars)
      if (c->playerControl) car_ = c;
  }
  cd::VehicleController* car = car_.get();
  if (!car || engine.time.timeScale == 0) {
    for (const char* axis : {"Throttle", "Brake", "Steering", "Handbrake"}) input.SetAxis(axis, 0);
    return;
  }
  const cd::GameObject& body = car->gameObject();
  const cd::Vec3 pos = body.Position();
  const cd::Vec3 fwd = body.Forward();
  if (!hasLane_) FindLanes(pos.x);
  runTime_ += float(engine.time.gameStep);

  traffic_.clear();
  for (const cd::GameObject* r : engine.Roots()) CollectTraffic(*r, traffic_);

  // Braver by the minute: the wanted speed climbs from 80 km/h by 12 km/h every 20 s.
  const float wanted = std::min(230.0f, 80.0f + 12.0f * std::floor(runTime_ / 20.0f));
  const float speed = car->Speed();
  const float ahead = 18.0f + speed / 3.6f * 1.6f;

  decideIn_ -= float(engine.time.gameStep);
  bool blocked = !LaneClear(targetX_, pos.z, ahead, -3.0f);
  if (blocked && decideIn_ <= 0) {
    // Look at the neighbouring lanes, nearer one first, the way a driver checks the mirrors; now
    // and then the bot does not look at all.
    std::vector<float> options;
    for (float l : lanes_)
      if (std::abs(l - targetX_) > 0.1f && std::abs(l - targetX_) < 4.0f) options.push_back(l);
    if (random_.Uniform() < 0.5) std::reverse(options.begin(), options.end());
    const bool glance = random_.Uniform() > 0.04;
    for (float l : options)
      if (glance && LaneClear(l, pos.z, ahead * 0.8f, 9.0f)) {
        targetX_ = l;
        ++laneChanges_;
        blocked = false;
        break;
      }
    decideIn_ = 0.35f;
  }

  // Steering: toward the lane centre, damped by the heading, softer at speed.
  const float heading = std::atan2(fwd.x, fwd.z);
  const float lateral = targetX_ - pos.x;
  const float gain = 0.55f / (1.0f + speed / 60.0f);
  const float steer = std::clamp(gain * lateral - 2.2f * heading, -1.0f, 1.0f);
  input.SetAxis("Steering", steer);

  const bool close = !LaneClear(targetX_, pos.z, 12.0f + speed / 3.6f * 0.8f, -3.0f);
  if (close) {
    input.SetAxis("Throttle", 0);
    input.SetAxis("Brake", 1);
  } else if (speed < wanted) {
    input.SetAxis("Throttle", 1);
    input.SetAxis("Brake", 0);
  } else {
    input.SetAxis("Throttle", speed < wanted + 5 ? 0.3f : 0.0f);
    input.SetAxis("Brake", 0);
  }
  input.SetAxis("Handbrake", 0);
}
