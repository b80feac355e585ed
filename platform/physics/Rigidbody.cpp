/*
 * Passes a component's settings, velocities and pushes to the Bullet body that PhysicsWorld keeps
 * for it. Activation finds the world and adds the body; deactivation, destruction and the
 * destructor remove it while rec_ is still set. Velocity calls use the body if it is already built
 * and pending values otherwise, whereas forces and impulses sync the world first.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/PhysicsWorld.h"

namespace cd {

namespace {
constexpr float kDegToRad = 0.017453292519943295f;
}

void Rigidbody::Declare(Fields<Rigidbody>& f) {
  f.Add("mass", &Rigidbody::mass);
  f.Add("kinematic", &Rigidbody::kinematic);
  f.Add("freeze", &Rigidbody::freeze);
  f.Add("freezeRotation", &Rigidbody::freezeRotation);
  f.Add("drag", &Rigidbody::drag);
  f.Add("angularDrag", &Rigidbody::angularDrag);
  f.Add("useGravity", &Rigidbody::useGravity);
  f.Add("friction", &Rigidbody::friction);
  f.Add("centerOfMass", &Rigidbody::centerOfMass);
}

void Rigidbody::OnActivate() {
  world_ = engine().Get<PhysicsWorld>();
  if (!world_) {
    Log::Error("Rigidbody of " + gameObject().Path() +
               ": no physics world is provided, so it does not move.");
    return;
  }
  world_->AddBody(*this);
}
void Rigidbody::OnReactivate() {
  if (world_) world_->AddBody(*this);
}
void Rigidbody::OnDeactivate() {
  if (rec_ && world_) world_->RemoveBody(*this);
}
void Rigidbody::OnDestroy() {
  if (rec_ && world_) world_->RemoveBody(*this);
}
Rigidbody::~Rigidbody() {
  if (rec_ && world_) world_->RemoveBody(*this);
}

// Sync can rebuild bodies, so rec_ is tested again afterwards and a pointer from an earlier call
// must not be reused.
btRigidBody* Rigidbody::BulletBody() {
  if (!world_ || !rec_) return nullptr;
  world_->Sync();
  return rec_ ? static_cast<BodyRec*>(rec_)->body.get() : nullptr;
}

namespace {
// Unlike BulletBody, this never syncs, so reading or setting a velocity does not trigger a
// rebuild.
btRigidBody* Built(void* rec) {
  return rec ? static_cast<BodyRec*>(rec)->body.get() : nullptr;
}
}  // namespace

Vec3 Rigidbody::Velocity() const {
  const btRigidBody* b = Built(rec_);
  return b ? FromBt(b->getLinearVelocity()) : pendingVelocity_;
}
void Rigidbody::SetVelocity(Vec3 v) {
  pendingVelocity_ = v;
  if (btRigidBody* b = Built(rec_)) {
    b->setLinearVelocity(ToBt(v));
    // Bullet does not move a sleeping body, so each change must also wake it.
    b->activate(true);
  }
}
Vec3 Rigidbody::AngularVelocity() const {
  const btRigidBody* b = Built(rec_);
  // Bullet works in radians per second: a stored 3.14159 is returned as about 180 degrees.
  return b ? FromBt(b->getAngularVelocity()) / kDegToRad : pendingAngular_;
}
void Rigidbody::SetAngularVelocity(Vec3 d) {
  pendingAngular_ = d;
  if (btRigidBody* b = Built(rec_)) {
    b->setAngularVelocity(ToBt(d * kDegToRad));
    b->activate(true);
  }
}
// With no body the force is dropped, as nothing here keeps it for later.
void Rigidbody::AddForce(Vec3 force) {
  if (btRigidBody* b = BulletBody()) {
    b->applyCentralForce(ToBt(force));
    b->activate(true);
  }
}
void Rigidbody::AddImpulse(Vec3 impulse) {
  if (btRigidBody* b = BulletBody()) {
    b->applyCentralImpulse(ToBt(impulse));
    b->activate(true);
  } else if (mass > 0) {
    // Without a body the impulse becomes a velocity change: 100 N·s on 20 kg adds 5 m/s. The mass
    // test prevents division by zero.
    pendingVelocity_ += impulse / mass;
  }
}
// The object's transform is the one truth for script moves: the world sees the changed
// TransformVersion at its next step and teleports or targets the body.
void Rigidbody::MovePosition(Vec3 p) {
  gameObject().SetPosition(p);
}
void Rigidbody::MoveRotation(Quat q) {
  gameObject().SetRotation(q);
}

CD_REGISTER(Rigidbody);

}  // namespace cd
