#pragma once
// A body that moves: dynamic (forces and contacts move it) or kinematic (only scripts move it).
// Its colliders are the solid colliders on its object and on children that have no Rigidbody
// of their own. Settings may change at any time; they take effect at the next physics step.
#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class btRigidBody;

namespace cd {

class PhysicsWorld;

class Rigidbody : public Component {
  CD_COMPONENT(Rigidbody)
 public:
  static void Declare(Fields<Rigidbody>& f);

  float mass = 1;               // kilograms
  bool kinematic = false;       // moved only by scripts (its object's transform or MovePosition)
  bool freeze = false;          // no movement and no rotation at all, whatever touches it
  bool freezeRotation = false;  // moves, but never turns (walking characters)
  float drag = 0;               // linear damping, 1/s: speed falls as e^(-drag·t)
  float angularDrag = 0.05f;    // angular damping, 1/s
  bool useGravity = true;
  float friction = 0.7f;
  Vec3 centerOfMass{0};  // in the object's frame, metres

  // Motion ----------------------------------------------------------------------------------
  /// World velocity in m/s; zero before the body has joined the world.
  Vec3 Velocity() const;
  void SetVelocity(Vec3 v);
  /// World angular velocity in degrees per second.
  Vec3 AngularVelocity() const;
  void SetAngularVelocity(Vec3 degreesPerSecond);
  /// A force in newtons at the centre of mass, for the next step only.
  void AddForce(Vec3 force);
  /// A change of momentum in N·s, applied at once.
  void AddImpulse(Vec3 impulse);
  /// Kinematic: where the body should be at the end of the next step (it sweeps there and
  /// pushes what is in the way). Dynamic: a teleport.
  void MovePosition(Vec3 worldPosition);
  void MoveRotation(Quat worldRotation);

  /// Called just before the Bullet body is deleted (the body left the world, or its parts or
  /// mass changed and it is rebuilt). Engine modules that hold the body (a vehicle) drop it here.
  std::function<void(btRigidBody*)> onBulletBodyGone;

  /// The Bullet body, built on demand; nullptr while the object is not in the active scene or no
  /// world is provided. Valid until the next Sync of the world.
  btRigidBody* BulletBody();

  void OnActivate() override;
  void OnDeactivate() override;
  void OnReactivate() override;
  void OnDestroy() override;
  ~Rigidbody() override;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldAccess;
  PhysicsWorld* world_ = nullptr;
  void* rec_ = nullptr;  // the world's record of this body
  Vec3 pendingVelocity_{0};
  Vec3 pendingAngular_{0};
};

}  // namespace cd
