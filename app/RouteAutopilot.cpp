#include "app/RouteAutopilot.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/vehicle/RoutePoint.h"
#include "platform/vehicle/VehicleController.h"

namespace {

constexpr float kRadToDeg = 57.29577951308232f;
constexpr float kBraking = 3.5f;  // m/s² the bot plans to slow down with for the last point

// What the bot needs of a route point; a child without a RoutePoint takes its defaults.
struct Point {
  float speed = cd::RoutePoint::kDefaultSpeed;
  float reach = cd::RoutePoint::kDefaultReach;
  float wait = 0;
  bool drift = false;
};

Point Defaults(const cd::GameObject& point) {
  if (const cd::RoutePoint* p = point.GetComponent<cd::RoutePoint>())
    return {p->speed, p->reach, p->wait, p->drift};
  return {};
}

float Flat(cd::Vec3 v) {
  v.y = 0;
  return glm::length(v);
}

}  // namespace

cd::GameObject* RouteAutopilot::FindRoute(const cd::Engine& engine) {
  return engine.Find("AutopilotRoute");
}

void RouteAutopilot::Restart() {
  next_ = 0;
  arrived_ = false;
  stuckFor_ = 0;
  backingFor_ = 0;
  kickFor_ = 0;
  driftCooldown_ = 0;
}

void RouteAutopilot::Hold(cd::Input& input, bool brake) {
  input.SetAxis("Throttle", 0);
  input.SetAxis("Steering", 0);
  input.SetAxis("Brake", brake ? 1.f : 0.f);
  input.SetAxis("Handbrake", brake ? 1.f : 0.f);
}

void RouteAutopilot::Drive(cd::Engine& engine, cd::Input& input) {
  // A scene load (another level, a restart) starts the route afresh: the level time goes back.
  cd::GameObject* route = FindRoute(engine);
  if (engine.time.levelTime < lastLevelTime_ || route != route_.get()) Restart();
  lastLevelTime_ = engine.time.levelTime;
  route_ = route;
  if (!car_ || !car_->IsLive() || !car_->playerControl) {
    car_.reset();
    std::vector<cd::VehicleController*> cars;
    engine.FindComponents(cars);
    for (cd::VehicleController* c : cars)
      if (c->playerControl) {
        car_ = c;
        break;
      }
  }
  cd::VehicleController* car = car_.get();
  if (!route || !car || engine.time.timeScale == 0) {
    Hold(input, false);
    return;
  }
  const std::vector<cd::GameObject*>& points = route->Children();
  const int n = int(points.size());
  const cd::GameObject& body = car->gameObject();
  const cd::Vec3 pos = body.Position();
  const float speed = car->Speed();
  const float step = float(engine.time.gameStep);

  // Move on past every point already reached (or, between two points, passed to the side).
  while (next_ < n) {
    const cd::GameObject& p = *points[size_t(next_)];
    const Point rp = Defaults(p);
    const cd::Vec3 to = p.Position() - pos;
    bool passed = Flat(to) < rp.reach;
    if (!passed && next_ + 1 < n && next_ > 0) {
      const cd::Vec3 along = p.Position() - points[size_t(next_ - 1)]->Position();
      passed = glm::dot(glm::vec2(to.x, to.z), glm::vec2(along.x, along.z)) < 0 &&
               Flat(to) < 3 * rp.reach;
    }
    if (!passed) break;
    if (next_ + 1 == n) {
      arrived_ = true;
      next_ = n;
      break;
    }
    ++next_;
  }
  if (arrived_ || n == 0) {
    Hold(input, true);
    return;
  }

  const cd::GameObject& target = *points[size_t(next_)];
  const Point rp = Defaults(target);
  if (engine.time.levelTime < double(rp.wait)) {
    Hold(input, true);
    return;
  }
  const cd::Vec3 to = target.Position() - pos;
  const cd::Vec3 local = glm::inverse(body.Rotation()) * to;
  const float angle = std::atan2(local.x, local.z) * kRadToDeg;  // positive: to the right
  const float lock = std::max(car->MaxSteerAngleNow(), 1.f);
  float steer = std::clamp(angle / lock, -1.f, 1.f);

  // Slower into sharp turns, and to a stop on the last point.
  float want = rp.speed * (1.f - 0.55f * std::min(std::abs(angle) / 90.f, 1.f));
  if (next_ + 1 == n) {
    const float left = std::max(Flat(to) - 0.5f * rp.reach, 0.f);
    want = std::min(want, std::sqrt(2 * kBraking * left) * 3.6f + 3.f);
  }

  // Stuck against a cone or a wall: back out with the wheels the other way for a second.
  const bool asked = want > 5;
  stuckFor_ = (asked && speed < 2 && backingFor_ <= 0) ? stuckFor_ + step : 0;
  if (stuckFor_ > 1.5f) {
    backingFor_ = 1.2f;
    stuckFor_ = 0;
  }
  if (backingFor_ > 0) {
    backingFor_ -= step;
    input.SetAxis("Throttle", 0);
    input.SetAxis("Brake", 1);  // held while stopped, the brake drives backwards
    input.SetAxis("Handbrake", 0);
    input.SetAxis("Steering", -steer);
    return;
  }

  // Into a drift the way a player learns it: at speed, a short yank of the handbrake with the
  // wheel turned, then on the throttle and steering into the slide until the rear grips again.
  driftCooldown_ -= step;
  if (rp.drift && kickFor_ <= 0 && driftCooldown_ <= 0 && speed >= 55 && std::abs(angle) > 15) {
    kickFor_ = 0.8f;
    driftCooldown_ = 1.8f;
  }
  if (kickFor_ > 0 && cd::VehicleController::IsDriftNow) kickFor_ = 0;
  if (kickFor_ > 0) {
    kickFor_ -= step;
    input.SetAxis("Throttle", 0);
    input.SetAxis("Brake", 0);
    input.SetAxis("Handbrake", 1);
    input.SetAxis("Steering", angle > 0 ? 1.f : -1.f);
    return;
  }
  input.SetAxis("Handbrake", 0);
  if (rp.drift && cd::VehicleController::IsDriftNow) {
    input.SetAxis("Throttle", speed < rp.speed ? 0.9f : 0.5f);
    input.SetAxis("Brake", 0);
    input.SetAxis("Steering", std::clamp(0.5f * steer + 2.0f * car->RearSlip(), -1.f, 1.f));
    return;
  }
  input.SetAxis("Steering", steer);
  if (speed > want + 6 && car->ForwardSpeed() > 0.5f) {
    input.SetAxis("Throttle", 0);
    input.SetAxis("Brake", std::clamp((speed - want) / 20.f, 0.2f, 1.f));
  } else {
    input.SetAxis("Throttle", std::clamp((want - speed) / 10.f, 0.f, 1.f));
    input.SetAxis("Brake", 0);
  }
}
