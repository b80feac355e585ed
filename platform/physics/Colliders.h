#pragma once
// Collider shapes. Sizes are in the object's frame and scaled by its world scale when the
// collider joins the world (a later change of scale is not followed). A trigger has no contact
// response: it only reports what enters, stays in and leaves it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

class btCollisionShape;

namespace cd {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec3 center{0};  // offset of the shape's centre in the object's frame

  /// The Rigidbody this collider belongs to (its object's or the nearest parent's), or nullptr
  /// for a static collider. Valid while the collider is in the world.
  Rigidbody* AttachedBody() const;

  void OnActivate() override;
  void OnDeactivate() override;
  void OnReactivate() override;
  void OnDestroy() override;
  ~Collider() override;

  /// A new Bullet shape for this collider at the given world scale; the caller owns it.
  virtual btCollisionShape* MakeShape(Vec3 scale) const = 0;

 private:
  friend class PhysicsWorld;
  friend struct PhysicsWorldAccess;
  PhysicsWorld* world_ = nullptr;
  void* rec_ = nullptr;  // the world's record of this collider
};

class BoxCollider : public Collider {
  CD_COMPONENT(BoxCollider)
 public:
  static void Declare(Fields<BoxCollider>& f);
  Vec3 size{1};  // full extents, metres
  btCollisionShape* MakeShape(Vec3 scale) const override;
};

class SphereCollider : public Collider {
  CD_COMPONENT(SphereCollider)
 public:
  static void Declare(Fields<SphereCollider>& f);
  float radius = 0.5f;
  btCollisionShape* MakeShape(Vec3 scale) const override;
};

/// Upright along the object's Y axis; `height` is the whole length, caps included.
class CapsuleCollider : public Collider {
  CD_COMPONENT(CapsuleCollider)
 public:
  static void Declare(Fields<CapsuleCollider>& f);
  float radius = 0.5f;
  float height = 2;
  btCollisionShape* MakeShape(Vec3 scale) const override;
};

/// A triangle mesh (roads, buildings, terrain). Always static: it follows its object when a
/// script moves it, but never joins a Rigidbody above it, as Bullet cannot give a concave mesh a
/// mass. Triangles with an index out of range are dropped with an error line.
class MeshCollider : public Collider {
  CD_COMPONENT(MeshCollider)
 public:
  static void Declare(Fields<MeshCollider>& f);
  std::vector<Vec3> vertices;    // in the object's frame
  std::vector<int32_t> indices;  // three per triangle
  btCollisionShape* MakeShape(Vec3 scale) const override;
};

}  // namespace cd
