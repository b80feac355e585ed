#pragma once
// Internal to the physics module and its engine neighbours (vehicle): the world's records of
// bodies and colliders. Scripts never include this.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/Rigidbody.h"

namespace cd {

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

/// Bullet reads kinematic targets from the motion state and writes simulated poses into it.
struct PoseState : btMotionState {
  btTransform pose = btTransform::getIdentity();
  void getWorldTransform(btTransform& out) const override { out = pose; }
  void setWorldTransform(const btTransform& in) override { pose = in; }
};

struct ColliderRec;

struct BodyRec {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  PoseState motion;
  std::vector<ColliderRec*> parts;  // solid parts, in the compound's child order once built
  bool dirty = true;                // parts changed: rebuilt at the next Sync
  unsigned version = ~0u;           // TransformVersion of the object when last synced
  // Settings as last applied to Bullet.
  float mass = -1, drag = -1, angularDrag = -1, friction = -1;
  bool kinematic = false, freeze = false, freezeRotation = false, useGravity = true;
  Vec3 com{0};
};

struct ColliderRec {
  Collider* c = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject>
      own;                        // static colliders and triggers have an object of their own
  BodyRec* owner = nullptr;       // the body this solid collider is a part of
  Rigidbody* attached = nullptr;  // the nearest body above (triggers ride along with it)
  unsigned version = ~0u;
  // Moved since it joined (a pooled road piece): kept among the broadphase's moving objects, so
  // that it does not go back and forth between its trees of still and moving things.
  bool moving = false;
};

// btCollisionObject user index: what the user pointer holds.
enum : int { kUserCollider = 1, kUserBody = 2 };

}  // namespace cd
