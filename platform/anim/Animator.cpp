/*
 * Poses a figure built of separate limb objects, without animation clips. Each tick with game time
 * either advances the fall of a dead figure or turns the named parameters and the measured speed
 * into a swinging stride. OnActivate has to come first, because it records the rest rotations;
 * walking poses are built from those and not from the previous frame, so errors do not pile up.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace cd {
namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kBreathsPerSecond = 0.25f;
constexpr float kBreathDegrees = 2.0f;
constexpr float kGaitEasePerSecond = 6.0f;  // how fast the stride follows a change of "Forward"

Quat AboutX(float degrees) {
  return glm::angleAxis(glm::radians(degrees), Vec3(1, 0, 0));
}
Quat AboutY(float degrees) {
  return glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0));
}

}  // namespace

// Parameters --------------------------------------------------------------------------------

void Animator::SetFloat(std::string_view name, float value) {
  auto it = floats_.find(name);
  if (it == floats_.end()) it = floats_.emplace(std::string(name), 0.0f).first;
  it->second = value;
}

// A parameter that was never set reads as 0, as an unset bool reads as false.
float Animator::GetFloat(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

void Animator::SetBool(std::string_view name, bool value) {
  auto it = bools_.find(name);
  if (it == bools_.end()) it = bools_.emplace(std::string(name), false).first;
  it->second = value;
}

bool Animator::GetBool(std::string_view name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

// Poses -------------------------------------------------------------------------------------

GameObject* Animator::Body() const {
  return body ? body.get() : &gameObject();
}

void Animator::OnActivate() {
  const Ref<GameObject>* named[kLimbs] = {&leftLeg, &rightLeg, &leftArm, &rightArm, &torso, &head};
  for (int i = 0; i < kLimbs; ++i) {
    limbs_[i].object = *named[i];
    if (GameObject* o = named[i]->get()) limbs_[i].rest = o->LocalRotation();
  }
  bodyRest_ = Body()->LocalRotation();
  lastPosition_ = gameObject().Position();
}

void Animator::Pose(int limb, float pitchDegrees, float yawDegrees) {
  // The rightmost factor acts first: pitch, then yaw, then the rest rotation. A limb without an
  // object is skipped.
  if (GameObject* o = limbs_[limb].object.get())
    o->SetLocalRotation(limbs_[limb].rest * AboutY(yawDegrees) * AboutX(pitchDegrees));
}

void Animator::OnFrameTick() {
  const float dt = static_cast<float>(time().gameStep);
  // Holds the pose while game time stands still, and keeps the speed below from dividing by zero.
  if (dt <= 0) return;

  // Death ---------------------------------------------------------------------------------
  const bool deathState = GetBool("DeathState");
  if (deathState && !dead_) {
    dead_ = true;
    fallTime_ = 0;
    // Taken again at the moment of death, so the fall starts from the way the body faces now and a
    // revival restores it.
    bodyRest_ = Body()->LocalRotation();
  } else if (!deathState && dead_) {
    dead_ = false;
    // Without this reset the next death would count as already finished and the body would stay
    // upright.
    fallen_ = 0;
    Body()->SetLocalRotation(bodyRest_);
  }
  if (dead_) {
    if (fallen_ >= 1) return;  // lying still
    fallTime_ += dt;
    const float t = fallDuration > 0 ? std::min(fallTime_ / fallDuration, 1.0f) : 1.0f;
    // Halfway through the time this is 0.25, a tilt of 22.5 degrees.
    fallen_ = t * t;  // gathers speed like a real fall
    // Backwards: the body's up turns toward its back (-z).
    Body()->SetLocalRotation(bodyRest_ * AboutX(-90.0f * fallen_));
    // A slack of 1 leaves a limb as it is and 0 puts it at rest, so the limbs finish the fall in
    // their rest rotations.
    const float slack = 1 - fallen_;
    for (int i = 0; i < kLimbs; ++i)
      if (GameObject* o = limbs_[i].object.get())
        o->SetLocalRotation(glm::slerp(limbs_[i].rest, o->LocalRotation(), slack));
    if (t >= 1) fallen_ = 1;
    return;
  }

  // Walking -------------------------------------------------------------------------------
  float forward = std::max(0.0f, GetFloat("Forward"));
  const Vec3 here = gameObject().Position();
  // Level speed in units of walkSpeed: 0.05 moved in 0.02 s at a walkSpeed of 2 gives 1.25. The
  // larger of this and "Forward" counts.
  if (followMotion && walkSpeed > 0) {
    Vec3 moved = here - lastPosition_;
    moved.y = 0;
    forward = std::max(forward, glm::length(moved) / dt / walkSpeed);
  }
  lastPosition_ = here;
  const bool running = GetBool("RunNow") || GetBool("RunningState");
  // Closes a share of the gap per tick, 30 percent at a step of 0.05 s; the cap of 1 stops a long
  // step from overshooting.
  gait_ += (std::min(forward, 2.0f) - gait_) * std::min(1.0f, kGaitEasePerSecond * dt);
  if (gait_ < 1e-3f) gait_ = 0;

  // Pace and reach have different limits: a gait of 0.2 still cycles at 0.4 of the rate, but
  // swings only 0.2 as far.
  const float rate = (running ? runCycleRate : walkCycleRate) * std::clamp(gait_, 0.4f, 2.0f);
  const float swing = (running ? runSwing : walkSwing) * std::min(gait_, 1.5f);
  if (gait_ > 0) phase_ = std::fmod(phase_ + rate * dt, 1.0f);
  breath_ = std::fmod(breath_ + kBreathsPerSecond * dt, 1.0f);

  const float step = std::sin(kTwoPi * phase_);
  const float breath = kBreathDegrees * std::sin(kTwoPi * breath_);
  const float lean = (running ? 12.0f : 4.0f) * std::min(gait_, 1.0f);
  Pose(kLeftLeg, swing * step);
  Pose(kRightLeg, -swing * step);
  // Arms swing against the legs, and hang a little out of time with the breath when idle.
  Pose(kLeftArm, -0.8f * swing * step + 0.5f * breath);
  Pose(kRightArm, 0.8f * swing * step + 0.5f * breath);
  Pose(kTorso, lean + breath, 0.15f * swing * step);
  // The head tips against the lean, by -6 degrees when a full run leans the torso 12.
  Pose(kHead, -0.5f * lean, -0.1f * swing * step);
}

CD_REGISTER(Animator);
CD_REGISTER(AnimatorBoolOnActivate);

}  // namespace cd
