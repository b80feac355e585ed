#pragma once
// The rigid-body world on Bullet: bodies, colliders, triggers, contacts and ray casts.
//
//   cd::PhysicsWorld world;
//   world.Install(engine);            // engine.Provide<PhysicsWorld>(&world) + AddSubsystem
//   auto* box = engine.CreateObject("Crate");
//   box->AddComponent<cd::BoxCollider>()->size = {1, 1, 1};
//   box->AddComponent<cd::Rigidbody>()->mass = 20;
//
// Colliders and bodies join the world when their scripts are activated and leave it when their
// object leaves the active scene. A collider with no Rigidbody on its object or above it is
// static; a solid collider under a Rigidbody is a part of that body.
//
// Each fixed step: script moves of objects are pushed into their bodies, the world steps once
// (step actions such as the cars' wheels run at its start), dynamic bodies write their pose back
// into their objects, and the contacts of the step are collected. DeliverContacts then calls the scripts, so no script runs inside Bullet.
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Subsystem.h"

class btDiscreteDynamicsWorld;
class btActionInterface;

namespace cd {

class Collider;
class Rigidbody;

/// Objects on this layer are invisible to ray casts (wheels and Raycast skip them).
inline constexpr int kIgnoreRaycastLayer = 2;

struct RaycastHit {
  GameObject* object = nullptr;  // the object of the collider that was hit
  Vec3 point{0};                 // world position of the hit
  Vec3 normal{0};                // surface normal at the hit, unit length
  float distance = 0;            // metres from the ray's origin
};

class PhysicsWorld : public Subsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// Provides this world on the engine and adds it as a subsystem. Call before the scene is
  /// built; the world must outlive the engine's frames.
  void Install(Engine& engine);

  // Queries ---------------------------------------------------------------------------------
  /// The nearest solid collider along the ray within maxDistance metres. Triggers, colliders on
  /// kIgnoreRaycastLayer and the parts of `ignore` (when given) are skipped. `direction` need
  /// not be unit length. Returns false and leaves `hit` untouched on a miss.
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
               const Rigidbody* ignore = nullptr);

  Vec3 gravity{0, -9.81f, 0};

  // Subsystem -------------------------------------------------------------------------------
  void StepPhysics(double step) override;
  void DeliverContacts() override;
  void SceneUnloading() override;

  // For engine modules (vehicle) --------------------------------------------------------------
  /// Brings Bullet up to date with the scene: new and removed parts, changed settings, script
  /// moves. Called by the step and by queries; modules call it before touching Bullet objects.
  void Sync();
  btDiscreteDynamicsWorld* BulletWorld();
  /// Runs `action` inside every Bullet step, after the world was synced and before the bodies
  /// move: ray casts made there see the scene as it is for the step, without syncing again.
  /// The action stays until removed (do that before it is destroyed).
  void AddStepAction(btActionInterface* action);
  void RemoveStepAction(btActionInterface* action);
  /// Number of Bullet collision objects in the world (bodies, static colliders, triggers).
  int ObjectCount() const;

  // Called by the components ------------------------------------------------------------------
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& b);
  void RemoveBody(Rigidbody& b);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace cd
