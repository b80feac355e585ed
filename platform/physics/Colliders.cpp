#include "platform/physics/Colliders.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsWorld.h"

namespace cd {

namespace {
// Zero or negative sizes from level data would make Bullet divide by zero; keep them tiny instead.
constexpr float kMinExtent = 0.001f;

float Positive(float v) {
  return std::max(std::abs(v), kMinExtent);
}

// The shared settings live in the base class; spell the member type out so that the base's
// member pointer converts to the kind's.
template <class T>
void DeclareCommon(Fields<T>& f) {
  f.template Add<Vec3>("center", &T::center);
  f.template Add<bool>("isTrigger", &T::isTrigger);
}

// Bullet's mesh shape only points at its triangles; this keeps them alive beside it.
struct MeshHolder {
  std::unique_ptr<btTriangleMesh> mesh = std::make_unique<btTriangleMesh>();
};
class OwnedMeshShape : private MeshHolder, public btBvhTriangleMeshShape {
 public:
  explicit OwnedMeshShape(std::unique_ptr<btTriangleMesh> m)
      : MeshHolder{std::move(m)}, btBvhTriangleMeshShape(mesh.get(), true) {}
};
}  // namespace

// Lifecycle: the world is looked up at activation, after the scene exists. Only a collider
// that is in the world (rec_ set) calls it again: a world that is destroyed first detaches
// everything it holds, so a late destructor never reaches it. -----------------------------

void Collider::OnActivate() {
  world_ = engine().Get<PhysicsWorld>();
  if (!world_) {
    Log::Error(std::string(type().name) + " of " + gameObject().Path() +
               ": no physics world is provided, so it does not collide.");
    return;
  }
  world_->AddCollider(*this);
}
void Collider::OnReactivate() {
  if (world_) world_->AddCollider(*this);
}
void Collider::OnDeactivate() {
  if (rec_ && world_) world_->RemoveCollider(*this);
}
void Collider::OnDestroy() {
  if (rec_ && world_) world_->RemoveCollider(*this);
}
Collider::~Collider() {
  if (rec_ && world_) world_->RemoveCollider(*this);
}

// Shapes -------------------------------------------------------------------------------------

void BoxCollider::Declare(Fields<BoxCollider>& f) {
  f.Add("size", &BoxCollider::size);
  DeclareCommon(f);
}
btCollisionShape* BoxCollider::MakeShape(Vec3 s) const {
  return new btBoxShape(btVector3(Positive(size.x * s.x) * 0.5f, Positive(size.y * s.y) * 0.5f,
                                  Positive(size.z * s.z) * 0.5f));
}

void SphereCollider::Declare(Fields<SphereCollider>& f) {
  f.Add("radius", &SphereCollider::radius);
  DeclareCommon(f);
}
btCollisionShape* SphereCollider::MakeShape(Vec3 s) const {
  const float k = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
  return new btSphereShape(Positive(radius * k));
}

void CapsuleCollider::Declare(Fields<CapsuleCollider>& f) {
  f.Add("radius", &CapsuleCollider::radius);
  f.Add("height", &CapsuleCollider::height);
  DeclareCommon(f);
}
btCollisionShape* CapsuleCollider::MakeShape(Vec3 s) const {
  const float r = Positive(radius * std::max(std::abs(s.x), std::abs(s.z)));
  const float h = Positive(height * std::abs(s.y));
  // Bullet's height is the straight part between the caps.
  return new btCapsuleShape(r, std::max(h - 2 * r, kMinExtent));
}

void MeshCollider::Declare(Fields<MeshCollider>& f) {
  f.Add("vertices", &MeshCollider::vertices);
  f.Add("indices", &MeshCollider::indices);
  DeclareCommon(f);
}
btCollisionShape* MeshCollider::MakeShape(Vec3 s) const {
  auto mesh = std::make_unique<btTriangleMesh>();
  const auto n = static_cast<int32_t>(vertices.size());
  int dropped = 0;
  auto v = [&](int32_t i) {
    return btVector3(vertices[i].x * s.x, vertices[i].y * s.y, vertices[i].z * s.z);
  };
  for (size_t t = 0; t + 2 < indices.size(); t += 3) {
    const int32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
      ++dropped;
      continue;
    }
    mesh->addTriangle(v(a), v(b), v(c));
  }
  if (dropped > 0)
    Log::Error("MeshCollider of " + gameObject().Path() + ": " + std::to_string(dropped) +
               " triangles index past the " + std::to_string(n) + " vertices and were dropped.");
  if (indices.size() % 3 != 0)
    Log::Error("MeshCollider of " + gameObject().Path() +
               ": the index count is not a multiple of 3; the last indices are ignored.");
  if (mesh->getNumTriangles() == 0) return new btEmptyShape();
  return new OwnedMeshShape(std::move(mesh));
}

CD_REGISTER(BoxCollider);
CD_REGISTER(SphereCollider);
CD_REGISTER(CapsuleCollider);
CD_REGISTER(MeshCollider);

}  // namespace cd
