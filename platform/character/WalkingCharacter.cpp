/*
 * Steers a capsule body from move and look input and keeps a camera behind it. The physics tick
 * picks the inputs, turns yaw_ first, and then builds the velocity in the new facing. The camera
 * is placed from the same yaw_ and the object's position. After activation the object's rotation
 * is written from yaw_ and not read back.
 */
#include "platform/character/WalkingCharacter.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/vehicle/DriverInput.h"

namespace cd {

void WalkingCharacter::Declare(Fields<WalkingCharacter>& f) {
  f.Add("walkSpeed", &WalkingCharacter::walkSpeed);
  f.Add("runSpeed", &WalkingCharacter::runSpeed);
  f.Add("runThreshold", &WalkingCharacter::runThreshold);
  f.Add("turnSpeed", &WalkingCharacter::turnSpeed);
  f.Add("capsuleRadius", &WalkingCharacter::capsuleRadius);
  f.Add("capsuleHeight", &WalkingCharacter::capsuleHeight);
  f.Add("followCamera", &WalkingCharacter::followCamera);
  f.Add("cameraDistance", &WalkingCharacter::cameraDistance);
  f.Add("cameraHeight", &WalkingCharacter::cameraHeight);
  f.Add("cameraLookHeight", &WalkingCharacter::cameraLookHeight);
  f.Add("cameraSide", &WalkingCharacter::cameraSide);
  f.Add("cameraLookAhead", &WalkingCharacter::cameraLookAhead);
  f.Add("startInVehicle", &WalkingCharacter::startInVehicle);
}

void WalkingCharacter::OnActivate() {
  GameObject& o = gameObject();
  // Children count too, so a model that brings its own collider gets no second one.
  if (!o.GetComponentInChildren<Collider>()) {
    auto* c = o.AddComponent<CapsuleCollider>();
    c->radius = capsuleRadius;
    c->height = capsuleHeight;
    c->center = {0, capsuleHeight / 2, 0};  // the object stands on its feet
  }
  body_ = o.GetComponent<Rigidbody>();
  if (!body_) {
    body_ = o.AddComponent<Rigidbody>();
    body_->mass = 70;
  }
  body_->freezeRotation = true;
  body_->friction = 0;  // it is steered by velocity; friction would only glue it to walls
  const Vec3 f = o.Forward();
  // Measured from +Z towards +X: facing (1, 0, 0) gives 90 degrees. Without this the first tick
  // would turn the character to yaw 0.
  yaw_ = std::atan2(f.x, f.z) * 57.29578f;
}

void WalkingCharacter::OnPhysicsTick() {
  Vec2 move = moveInput, look = lookInput;
  const WalkingInputBindings& inputBindings = engine().Service<WalkingInputBindings>();
  // Move and look are chosen separately, so one may come from a binding and the other from the
  // axes. Once a DriverInput exists, moveInput is ignored even while the axes rest at 0.
  if (inputBindings.move) {
    move = *inputBindings.move;
  } else if (const auto* in = engine().Get<DriverInput>()) {
    move = {in->Axis("MoveX"), in->Axis("MoveY")};
  }
  if (inputBindings.look) {
    look = *inputBindings.look;
  } else if (const auto* in = engine().Get<DriverInput>()) {
    look = {in->Axis("LookX"), in->Axis("LookY")};
  }
  const float dt = static_cast<float>(Time::kFixedStep);
  // With the clamp, full look input turns at most 160 * 0.02 = 3.2 degrees per step.
  yaw_ += std::clamp(look.x, -1.f, 1.f) * turnSpeed * dt;
  gameObject().SetRotation(EulerDegrees({0, yaw_, 0}));

  const float amount = std::min(glm::length(move), 1.f);
  running_ = amount >= runThreshold;
  // Speed has three levels and does not scale with the stick: by default 0.05 or less stands, 0.5
  // walks at 2.2 m/s, and 0.75 runs at 5.5 m/s.
  moveSpeed_ = amount > 0.05f ? (running_ ? runSpeed : walkSpeed) : 0;
  Vec3 dir(0);
  if (moveSpeed_ > 0) {
    const Quat q = EulerDegrees({0, yaw_, 0});
    // The dead zone above keeps a zero vector from reaching this normalize.
    dir = glm::normalize(q * Vec3(move.x, 0, move.y));
  }
  if (body_) {
    const Vec3 v = body_->Velocity();
    body_->SetVelocity({dir.x * moveSpeed_, v.y, dir.z * moveSpeed_});
  }
}

void WalkingCharacter::OnFrameTick() {
  PlaceCamera();
}

void WalkingCharacter::PlaceCamera() {
  GameObject* cam = followCamera.get();
  if (!cam) return;
  const GameObject& o = gameObject();
  const Vec3 feet = o.Position();
  const Quat q = EulerDegrees({0, yaw_, 0});
  // Looking past the shoulder at a point ahead keeps the middle of the screen on the line the
  // character faces, where an aiming mark belongs, instead of on the back of its head.
  cam->SetPosition(feet + q * Vec3(cameraSide, 0, -cameraDistance) + Vec3(0, cameraHeight, 0));
  // cameraSide is in both points, so the view runs parallel to the facing instead of turning
  // inwards.
  cam->LookAt(feet + q * Vec3(cameraSide, 0, cameraLookAhead) + Vec3(0, cameraLookHeight, 0));
}

CD_REGISTER(WalkingCharacter);

}  // namespace cd
