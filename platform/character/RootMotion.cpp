/*
 * Turns the animator's "Forward" value into level velocity on the object's Rigidbody at each
 * physics tick, keeping no state between ticks.
 */
#include "platform/character/RootMotion.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace cd {

void RootMotion::Declare(Fields<RootMotion>& f) {
  f.Add("animator", &RootMotion::animator);
  f.Add("speedAtForward1", &RootMotion::speedAtForward1);
  f.Add("whileActive", &RootMotion::whileActive);
}

void RootMotion::OnPhysicsTick() {
  GameObject& o = gameObject();
  auto* body = o.GetComponent<Rigidbody>();
  const Animator* anim = animator ? animator.get() : o.GetComponent<Animator>();
  if (!body || !anim || body->freeze || body->kinematic) return;
  float forward = anim->GetFloat("Forward");
  // Zero still goes on to SetVelocity, so the body is stopped rather than left coasting.
  if (whileActive && !whileActive->ActiveInScene()) forward = 0;
  // A NaN or infinite value would spread into the body's velocity, so this tick leaves it
  // unchanged.
  if (!std::isfinite(forward)) return;
  Vec3 dir = o.Forward();
  dir.y = 0;
  const float len = glm::length(dir);
  dir = len > 1e-4f ? dir / len : Vec3(0, 0, 1);
  const float speed = forward * speedAtForward1;
  const Vec3 v = body->Velocity();
  body->SetVelocity({dir.x * speed, v.y, dir.z * speed});
}

CD_REGISTER(RootMotion);

}  // namespace cd
