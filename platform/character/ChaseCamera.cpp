/*
 * Keeps its own object behind and above the first active target and aims it at a point ahead of
 * that target. Snap sets heading_, the level direction behind which the camera sits, outright on
 * activation. Each frame tick then blends the heading first and the position second, so the place
 * aimed for already uses the new heading.
 */
#include "platform/character/ChaseCamera.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace cd {

CD_REGISTER(ChaseCamera);

void ChaseCamera::Declare(Fields<ChaseCamera>& f) {
  f.Add("targets", &ChaseCamera::targets)
      .Add("distance", &ChaseCamera::distance)
      .Add("height", &ChaseCamera::height)
      .Add("lookHeight", &ChaseCamera::lookHeight)
      .Add("lookAhead", &ChaseCamera::lookAhead)
      .Add("followRate", &ChaseCamera::followRate)
      .Add("turnRate", &ChaseCamera::turnRate);
}

GameObject* ChaseCamera::Target() const {
  for (const auto& t : targets)
    if (t && t->ActiveInScene()) return t.get();
  return nullptr;
}

void ChaseCamera::OnActivate() {
  Snap();
}

void ChaseCamera::Snap() {
  GameObject* t = Target();
  if (!t) return;
  Vec3 f = t->Forward();
  f.y = 0;
  // A target facing straight up or down has no level direction to normalize, so world +Z stands
  // in.
  heading_ = glm::length(f) > 1e-3f ? glm::normalize(f) : Vec3(0, 0, 1);
  const Vec3 at = t->Position();
  gameObject().SetPosition(at - heading_ * distance + Vec3(0, height, 0));
  gameObject().LookAt(at + heading_ * lookAhead + Vec3(0, lookHeight, 0));
}

void ChaseCamera::OnFrameTick() {
  GameObject* t = Target();
  const float dt = float(time().gameStep);
  if (!t || dt <= 0) return;
  Vec3 f = t->Forward();
  f.y = 0;
  if (glm::length(f) > 1e-3f) {
    // The exponential keeps the swing alike at different frame rates: with turnRate 4 and dt 0.02,
    // k is 1 - e^-0.08, about 0.077.
    const float k = 1 - std::exp(-turnRate * dt);
    heading_ = glm::normalize(glm::mix(heading_, glm::normalize(f), k));
  }
  const Vec3 at = t->Position();
  const Vec3 want = at - heading_ * distance + Vec3(0, height, 0);
  const float k = 1 - std::exp(-followRate * dt);
  Vec3 p = glm::mix(gameObject().Position(), want, k);
  // Never fall behind by more than a car length beyond the set distance at high speed.
  const Vec3 lag = p - want;
  if (glm::length(lag) > 4) p = want + glm::normalize(lag) * 4.0f;
  gameObject().SetPosition(p);
  gameObject().LookAt(at + heading_ * lookAhead + Vec3(0, lookHeight, 0));
}

}  // namespace cd
