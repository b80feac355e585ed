#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsRecords.h"

namespace cd {

// Open contacts of a collider that leaves the world (deactivated or destroyed): every trigger
// contact it had ends with a leave delivered to the other side at the next DeliverContacts, so
// scripts that count occupants of a volume stay right. The side that left hears nothing (its
// scripts are no longer live). Collision contacts just end; there is no "collision ended" call.

namespace {

// Broadphase groups. Static things never pair with each other; triggers do not pair with
// triggers; a static trigger ignores static colliders. Rays have a group of their own.
enum Group : int {
  kStatic = 1,
  kDynamic = 2,
  kKinematic = 4,
  kStaticTrigger = 8,
  kBodyTrigger = 16,
  kRay = 32,
};
constexpr int kMaskStatic = kDynamic | kBodyTrigger | kRay;
constexpr int kMaskDynamic = kStatic | kDynamic | kKinematic | kStaticTrigger | kBodyTrigger | kRay;
constexpr int kMaskKinematic = kDynamic | kStaticTrigger | kBodyTrigger | kRay;
constexpr int kMaskStaticTrigger = kDynamic | kKinematic;
constexpr int kMaskBodyTrigger = kStatic | kDynamic | kKinematic;

// A manifold point closer than this counts as touching (Bullet keeps points up to 2 cm apart).
constexpr float kTouchDistance = 0.001f;
constexpr float kDegToRad = 0.017453292519943295f;

Vec3 WorldScale(const GameObject& o) {
  const Mat4 m = o.WorldMatrix();
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

btTransform PoseOf(const GameObject& o) {
  return btTransform(ToBt(o.Rotation()), ToBt(o.Position()));
}

// Where a collider's shape sits in the world: its object's pose moved by the scaled centre.
btTransform ShapePose(const Collider& c) {
  const GameObject& o = c.gameObject();
  const Vec3 p = Vec3(o.WorldMatrix() * glm::vec4(c.center, 1));
  return btTransform(ToBt(o.Rotation()), ToBt(p));
}

uint64_t PairKey(const Component* a, const Component* b) {
  uint64_t x = a->handle().index, y = b->handle().index;
  if (x > y) std::swap(x, y);
  return (x << 32) | y;
}

}  // namespace

// The pieces that only this file and the components touch. --------------------------------

struct PhysicsWorldAccess {
  static BodyRec* Rec(Rigidbody& b) { return static_cast<BodyRec*>(b.rec_); }
  static ColliderRec* Rec(Collider& c) { return static_cast<ColliderRec*>(c.rec_); }
  static void Set(Rigidbody& b, BodyRec* r) { b.rec_ = r; }
  static void Set(Collider& c, ColliderRec* r) { c.rec_ = r; }
  static void Detach(Rigidbody& b) {
    b.world_ = nullptr;
    b.rec_ = nullptr;
  }
  static void Detach(Collider& c) {
    c.world_ = nullptr;
    c.rec_ = nullptr;
  }
  static Vec3 PendingVelocity(const Rigidbody& b) { return b.pendingVelocity_; }
  static Vec3 PendingAngular(const Rigidbody& b) { return b.pendingAngular_; }
};
using Access = PhysicsWorldAccess;

namespace {

// Which body a Bullet object belongs to, for the same-body filter.
const Rigidbody* BodyOf(const btCollisionObject* co) {
  if (co->getUserIndex() == kUserBody) return static_cast<const BodyRec*>(co->getUserPointer())->rb;
  if (co->getUserIndex() == kUserCollider)
    return static_cast<const ColliderRec*>(co->getUserPointer())->attached;
  return nullptr;
}

// The collider of a Bullet object; `child` is the compound child index for bodies.
Collider* PartOf(const btCollisionObject* co, int child) {
  if (co->getUserIndex() == kUserCollider)
    return static_cast<const ColliderRec*>(co->getUserPointer())->c;
  if (co->getUserIndex() == kUserBody) {
    const auto* r = static_cast<const BodyRec*>(co->getUserPointer());
    if (r->parts.empty()) return nullptr;
    if (child < 0 || child >= static_cast<int>(r->parts.size())) child = 0;
    return r->parts[child]->c;
  }
  return nullptr;
}

struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
    if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) ||
        !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
      return false;
    const Rigidbody* ra = BodyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const Rigidbody* rb = BodyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    return !(ra && ra == rb);  // a body's own triggers and meshes never touch it
  }
};

struct ContactEvent {
  enum Kind { Enter, Stay, Leave, Collide } kind = Enter;
  struct Side {
    Ref<Component> collider;
    Ref<GameObject> object, body;  // body: the attached body's object when it differs
    std::string name, tag;
    int layer = 0;
    bool deliver = true;
  } a, b;
  Vec3 point{0};
  Vec3 normal{0};  // toward a
  float impulse = 0;
};

ContactEvent::Side SideOf(Collider* c, Rigidbody* attached) {
  ContactEvent::Side s;
  s.collider = c;
  s.object = &c->gameObject();
  if (attached && &attached->gameObject() != &c->gameObject()) s.body = &attached->gameObject();
  s.name = c->gameObject().name;
  s.tag = c->gameObject().tag;
  s.layer = c->gameObject().layer;
  return s;
}

struct OpenPair {
  Collider* a = nullptr;  // valid while both are in the world; removal erases the pair
  Collider* b = nullptr;
  bool trigger = false;
  Vec3 point{0}, normal{0};
  float impulse = 0;
};

// Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, written through
// at start (4.4 MB resident), far more than the pairs a level has near each other at once. Pairs
// beyond the pools come from the heap, so a crowded moment costs a little allocation, never a
// lost contact.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 256;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  btDefaultCollisionConfiguration config{PoolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  PairFilter filter;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<btActionInterface*> stepActions;
  btVector3 appliedGravity{0, 0, 0};
  bool gravityApplied = false;
  bool structureDirty = false;
  bool stepping = false;  // inside Bullet's step: queries must not change the world
  std::unordered_map<uint64_t, OpenPair> open;  // touching after the last step
  std::vector<ContactEvent> events;             // to deliver
  std::vector<ContactEvent> removalLeaves;      // from colliders that left the world

  Impl() {
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static things and triggers are refreshed by hand when they move.
    world.setForceUpdateAllAabbs(false);
    // A moved collider finds its new pairs in the step's broadphase pass rather than at once, so
    // moving many road pieces costs one tree update each, not a tree search each as well.
    broadphase.m_deferedcollide = true;
    // A moved leaf goes back into the tree a few levels above where it was, not from the root:
    // road pieces move a little at a time and stay near their old neighbours.
    broadphase.m_sets[0].m_lkhd = 4;
    broadphase.m_prediction = 0.5f;
    world.setInternalTickCallback(
        [](btDynamicsWorld* w, btScalar dt) {
          auto* self = static_cast<Impl*>(w->getWorldUserInfo());
          const std::vector<btActionInterface*> actions = self->stepActions;
          for (btActionInterface* a : actions) a->updateAction(w, dt);
        },
        this, /*isPreTick=*/true);
  }

  ColliderRec* RecOf(Collider* c) { return Access::Rec(*c); }
  Rigidbody* AttachedOf(Collider* c) {
    ColliderRec* r = RecOf(c);
    return r ? (r->owner ? r->owner->rb : r->attached) : nullptr;
  }

  void RemoveOwn(ColliderRec& r) {
    if (!r.own) return;
    world.removeCollisionObject(r.own.get());
    r.own.reset();
  }

  void AddOwn(ColliderRec& r) {
    auto co = std::make_unique<btCollisionObject>();
    co->setCollisionShape(r.shape.get());
    co->setUserPointer(&r);
    co->setUserIndex(kUserCollider);
    co->setWorldTransform(ShapePose(*r.c));
    co->setFriction(0.8f);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    int group = kStatic, mask = kMaskStatic;
    if (r.c->isTrigger) {
      flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
      group = r.attached ? kBodyTrigger : kStaticTrigger;
      mask = r.attached ? kMaskBodyTrigger : kMaskStaticTrigger;
    }
    co->setCollisionFlags(flags);
    // Not simulated, so Bullet need not refresh its bounds each step; Sync does when it moves.
    co->setActivationState(ISLAND_SLEEPING);
    world.addCollisionObject(co.get(), group, mask);
    r.version = r.c->gameObject().TransformVersion();
    r.own = std::move(co);
  }

  // Works out for every collider whether it is a part of a body or an object of its own.
  void Resolve() {
    structureDirty = false;
    for (auto& up : colliders) {
      ColliderRec& r = *up;
      Rigidbody* nearest = nullptr;
      for (GameObject* o = &r.c->gameObject(); o && !nearest; o = o->Parent())
        if (auto* rb = o->GetComponent<Rigidbody>(); rb && Access::Rec(*rb)) nearest = rb;
      const bool isMesh = dynamic_cast<MeshCollider*>(r.c) != nullptr;
      BodyRec* want = (nearest && !r.c->isTrigger && !isMesh) ? Access::Rec(*nearest) : nullptr;
      const bool attachedChanged = r.attached != nearest;
      r.attached = nearest;
      if (want != r.owner) {
        if (r.owner) {
          std::erase(r.owner->parts, &r);
          r.owner->dirty = true;
        }
        r.owner = want;
        if (want) {
          want->parts.push_back(&r);
          want->dirty = true;
        }
      }
      if (want) {
        RemoveOwn(r);
      } else if (!r.own || attachedChanged) {
        RemoveOwn(r);
        AddOwn(r);
      }
    }
  }

  void RemoveBodyFromWorld(BodyRec& b) {
    if (!b.body) return;
    if (b.rb->onBulletBodyGone) b.rb->onBulletBodyGone(b.body.get());
    if (b.body->isInWorld()) world.removeRigidBody(b.body.get());
  }

  // Builds (or rebuilds) a body's compound shape and Bullet body from its parts and settings.
  void Rebuild(BodyRec& b) {
    Rigidbody& rb = *b.rb;
    GameObject& obj = rb.gameObject();
    btVector3 lin(0, 0, 0), ang(0, 0, 0);
    const bool had = b.body != nullptr;
    if (had) {
      lin = b.body->getLinearVelocity();
      ang = b.body->getAngularVelocity();
      RemoveBodyFromWorld(b);
    } else {
      lin = ToBt(Access::PendingVelocity(rb));
      ang = ToBt(Access::PendingAngular(rb) * kDegToRad);
    }
    b.body.reset();
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
    b.com = rb.centerOfMass;
    const btTransform objPose = PoseOf(obj);
    const btTransform bodyPose = objPose * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    const btTransform toBody = bodyPose.inverse();
    for (ColliderRec* p : b.parts)
      b.compound->addChildShape(toBody * ShapePose(*p->c), p->shape.get());
    const bool hollow = b.parts.empty();
    if (hollow) {
      static btSphereShape tiny(0.01f);
      b.compound->addChildShape(btTransform::getIdentity(), &tiny);
    }
    b.kinematic = rb.kinematic;
    b.mass = std::max(rb.mass, 0.001f);
    btVector3 inertia(0, 0, 0);
    if (!b.kinematic && !hollow) b.compound->calculateLocalInertia(b.mass, inertia);
    if (!b.kinematic && hollow) inertia = btVector3(1, 1, 1) * (0.4f * b.mass * 0.01f);
    b.motion.pose = bodyPose;
    btRigidBody::btRigidBodyConstructionInfo info(b.kinematic ? 0 : b.mass, &b.motion,
                                                  b.compound.get(), inertia);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserPointer(&b);
    b.body->setUserIndex(kUserBody);
    if (b.kinematic) {
      b.body->setCollisionFlags(b.body->getCollisionFlags() |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
      b.body->setActivationState(DISABLE_DEACTIVATION);
    }
    ApplySettings(b, true);
    const int group = b.kinematic ? kKinematic : kDynamic;
    const int mask = hollow ? 0 : (b.kinematic ? kMaskKinematic : kMaskDynamic);
    world.addRigidBody(b.body.get(), group, mask);
    ApplyGravity(b);
    if (!b.kinematic) {
      b.body->setLinearVelocity(lin * b.body->getLinearFactor());
      b.body->setAngularVelocity(ang * b.body->getAngularFactor());
    }
    b.version = obj.TransformVersion();
    b.dirty = false;
  }

  void ApplyGravity(BodyRec& b) {
    int flags = b.body->getFlags();
    if (b.useGravity) {
      b.body->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
      b.body->setGravity(world.getGravity());
    } else {
      b.body->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
      b.body->setGravity(btVector3(0, 0, 0));
    }
  }

  // Settings that Bullet can change in place; the rest need a rebuild.
  void ApplySettings(BodyRec& b, bool all = false) {
    const Rigidbody& rb = *b.rb;
    if (rb.kinematic != b.kinematic || std::max(rb.mass, 0.001f) != b.mass ||
        rb.centerOfMass != b.com) {
      b.dirty = true;
      return;
    }
    if (all || rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
      b.drag = rb.drag;
      b.angularDrag = rb.angularDrag;
      // Bullet damps as v·(1-d)^dt; e^(-drag·dt) needs d = 1 - e^(-drag).
      b.body->setDamping(1 - std::exp(-std::max(rb.drag, 0.f)),
                         1 - std::exp(-std::max(rb.angularDrag, 0.f)));
    }
    if (all || rb.friction != b.friction) {
      b.friction = rb.friction;
      b.body->setFriction(rb.friction);
    }
    if (all || rb.freeze != b.freeze || rb.freezeRotation != b.freezeRotation) {
      b.freeze = rb.freeze;
      b.freezeRotation = rb.freezeRotation;
      const float lf = b.freeze ? 0.f : 1.f;
      const float af = (b.freeze || b.freezeRotation) ? 0.f : 1.f;
      b.body->setLinearFactor(btVector3(lf, lf, lf));
      b.body->setAngularFactor(btVector3(af, af, af));
      if (b.freeze) b.body->setLinearVelocity(btVector3(0, 0, 0));
      if (af == 0) b.body->setAngularVelocity(btVector3(0, 0, 0));
      b.body->activate(true);
    }
    if (all || rb.useGravity != b.useGravity) {
      b.useGravity = rb.useGravity;
      if (b.body->isInWorld()) ApplyGravity(b);
      b.body->activate(true);
    }
  }

  // A script moved the object: teleport a dynamic body, set the target of a kinematic one.
  void PushPose(BodyRec& b) {
    const GameObject& obj = b.rb->gameObject();
    if (obj.TransformVersion() == b.version) return;
    b.version = obj.TransformVersion();
    const btTransform pose = PoseOf(obj) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
    b.motion.pose = pose;
    if (!b.kinematic) {
      b.body->setWorldTransform(pose);
      b.body->setInterpolationWorldTransform(pose);
      b.body->activate(true);
    }
  }

  void WriteBack(BodyRec& b) {
    if (b.kinematic || !b.body || !b.body->isActive()) return;
    GameObject& obj = b.rb->gameObject();
    const btTransform pose =
        b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
    obj.SetPositionAndRotation(FromBt(pose.getOrigin()),
                               glm::normalize(FromBt(pose.getRotation())));
    b.version = obj.TransformVersion();
  }

  void Collect() {
    std::unordered_map<uint64_t, OpenPair> now;
    now.reserve(open.size() + 8);
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* oa = m->getBody0();
      const btCollisionObject* ob = m->getBody1();
      for (int j = 0; j < m->getNumContacts(); ++j) {
        const btManifoldPoint& pt = m->getContactPoint(j);
        if (pt.getDistance() > kTouchDistance) continue;
        Collider* ca = PartOf(oa, pt.m_index0);
        Collider* cb = PartOf(ob, pt.m_index1);
        if (!ca || !cb || ca == cb) continue;
        const uint64_t key = PairKey(ca, cb);
        auto [it, added] = now.try_emplace(key);
        OpenPair& p = it->second;
        if (added) {
          p.a = ca;
          p.b = cb;
          p.trigger = ca->isTrigger || cb->isTrigger;
          p.point = FromBt(pt.getPositionWorldOnB());
          p.normal = FromBt(pt.m_normalWorldOnB);  // on b, pointing toward a
        }
        p.impulse += pt.getAppliedImpulse();
      }
    }
    for (auto& [key, p] : now) {
      auto old = open.find(key);
      if (p.trigger)
        Queue(old == open.end() ? ContactEvent::Enter : ContactEvent::Stay, p, events);
      else if (old == open.end())
        Queue(ContactEvent::Collide, p, events);
    }
    for (auto& [key, p] : open)
      if (p.trigger && !now.contains(key)) Queue(ContactEvent::Leave, p, events);
    open = std::move(now);
  }

  void Queue(ContactEvent::Kind kind, const OpenPair& p, std::vector<ContactEvent>& out) {
    ContactEvent e;
    e.kind = kind;
    e.a = SideOf(p.a, AttachedOf(p.a));
    e.b = SideOf(p.b, AttachedOf(p.b));
    e.point = p.point;
    e.normal = p.normal;
    e.impulse = p.impulse;
    out.push_back(std::move(e));
  }

  // Every open trigger contact of `c` ends with a leave for the other side.
  void EndContactsOf(Collider* c) {
    for (auto it = open.begin(); it != open.end();) {
      OpenPair& p = it->second;
      if (p.a != c && p.b != c) {
        ++it;
        continue;
      }
      if (p.trigger) {
        Queue(ContactEvent::Leave, p, removalLeaves);
        (p.a == c ? removalLeaves.back().a : removalLeaves.back().b).deliver = false;
      }
      it = open.erase(it);
    }
  }
};

// Delivery ---------------------------------------------------------------------------------

namespace {

void CallScripts(GameObject* o, ContactEvent::Kind kind, const Contact& c) {
  if (!o || !o->ActiveInScene()) return;
  const auto& comps = o->Components();
  for (size_t i = 0; i < comps.size(); ++i) {
    Component* s = comps[i].get();
    if (!s->IsLive()) continue;
    switch (kind) {
      case ContactEvent::Enter:
        s->OnTriggerEnter(c);
        break;
      case ContactEvent::Stay:
        s->OnTriggerStay(c);
        break;
      case ContactEvent::Leave:
        s->OnTriggerLeave(c);
        break;
      case ContactEvent::Collide:
        s->OnCollision(c);
        break;
    }
  }
}

void DeliverSide(const ContactEvent& e, const ContactEvent::Side& self,
                 const ContactEvent::Side& other, float normalSign) {
  if (!self.deliver) return;
  Contact c;
  c.other = other.object;
  c.otherCollider = other.collider;
  c.otherName = other.name;
  c.otherTag = other.tag;
  c.otherLayer = other.layer;
  c.point = e.point;
  c.normal = e.normal * normalSign;
  c.impulse = e.impulse;
  CallScripts(self.object.get(), e.kind, c);
  if (self.body) CallScripts(self.body.get(), e.kind, c);
}

void Deliver(std::vector<ContactEvent>& events) {
  std::vector<ContactEvent> batch;
  batch.swap(events);
  for (const ContactEvent& e : batch) {
    DeliverSide(e, e.a, e.b, 1);
    DeliverSide(e, e.b, e.a, -1);
  }
}

}  // namespace

// The world --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() {
  // Components may outlive the world (the engine is torn down later): cut them loose first.
  for (auto& b : impl_->bodies) {
    impl_->RemoveBodyFromWorld(*b);
    Access::Detach(*b->rb);
  }
  for (auto& c : impl_->colliders) {
    impl_->RemoveOwn(*c);
    Access::Detach(*c->c);
  }
}

void PhysicsWorld::Install(Engine& engine) {
  engine.Provide<PhysicsWorld>(this);
  engine.AddSubsystem(this);
}

btDiscreteDynamicsWorld* PhysicsWorld::BulletWorld() {
  return &impl_->world;
}
int PhysicsWorld::ObjectCount() const {
  return impl_->world.getNumCollisionObjects();
}

void PhysicsWorld::AddCollider(Collider& c) {
  if (Access::Rec(c)) return;
  auto r = std::make_unique<ColliderRec>();
  r->c = &c;
  r->shape.reset(c.MakeShape(WorldScale(c.gameObject())));
  Access::Set(c, r.get());
  impl_->colliders.push_back(std::move(r));
  impl_->structureDirty = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
  ColliderRec* r = Access::Rec(c);
  if (!r) return;
  impl_->EndContactsOf(&c);
  impl_->RemoveOwn(*r);
  if (r->owner) {
    // The shape goes now, so it must leave the compound now; the body is rebuilt at next Sync.
    r->owner->compound->removeChildShape(r->shape.get());
    std::erase(r->owner->parts, r);
    r->owner->dirty = true;
  }
  Access::Set(c, nullptr);
  std::erase_if(impl_->colliders, [r](const auto& p) { return p.get() == r; });
}

void PhysicsWorld::AddBody(Rigidbody& b) {
  if (Access::Rec(b)) return;
  auto r = std::make_unique<BodyRec>();
  r->rb = &b;
  r->useGravity = b.useGravity;
  Access::Set(b, r.get());
  impl_->bodies.push_back(std::move(r));
  impl_->structureDirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
  BodyRec* r = Access::Rec(b);
  if (!r) return;
  impl_->RemoveBodyFromWorld(*r);
  for (ColliderRec* p : r->parts) p->owner = nullptr;
  for (auto& c : impl_->colliders)
    if (c->attached == &b) c->attached = nullptr;
  Access::Set(b, nullptr);
  std::erase_if(impl_->bodies, [r](const auto& p) { return p.get() == r; });
  impl_->structureDirty = true;
}

void PhysicsWorld::AddStepAction(btActionInterface* action) {
  auto& a = impl_->stepActions;
  if (action && std::find(a.begin(), a.end(), action) == a.end()) a.push_back(action);
}

void PhysicsWorld::RemoveStepAction(btActionInterface* action) {
  std::erase(impl_->stepActions, action);
}

void PhysicsWorld::Sync() {
  Impl& m = *impl_;
  // Bullet hands a new gravity to every body; only do that when it changed.
  if (!m.gravityApplied || m.appliedGravity != ToBt(gravity)) {
    m.appliedGravity = ToBt(gravity);
    m.gravityApplied = true;
    m.world.setGravity(m.appliedGravity);
    for (auto& b : m.bodies)  // sleeping ones too, which Bullet skips: they wake to fall anew
      if (b->body && b->body->isInWorld()) {
        m.ApplyGravity(*b);
        if (b->useGravity && !b->kinematic) b->body->activate(true);
      }
  }
  if (m.structureDirty) m.Resolve();
  for (auto& b : m.bodies) {
    if (b->body) m.ApplySettings(*b);
    if (b->dirty || !b->body) m.Rebuild(*b);
    m.PushPose(*b);
  }
  for (auto& c : m.colliders) {
    if (!c->own) continue;
    if (c->c->gameObject().TransformVersion() == c->version) {
      // Unmoved: a refresh that finds its bounds unchanged only keeps it among the moving ones.
      if (c->moving) m.world.updateSingleAabb(c->own.get());
      continue;
    }
    c->version = c->c->gameObject().TransformVersion();
    c->moving = true;
    c->own->setWorldTransform(ShapePose(*c->c));
    m.world.updateSingleAabb(c->own.get());
  }
}

void PhysicsWorld::StepPhysics(double step) {
  Sync();
  impl_->stepping = true;
  impl_->world.stepSimulation(static_cast<btScalar>(step), 0);
  impl_->stepping = false;
  for (auto& b : impl_->bodies) impl_->WriteBack(*b);
  impl_->Collect();
}

void PhysicsWorld::DeliverContacts() {
  Deliver(impl_->removalLeaves);
  Deliver(impl_->events);
}

void PhysicsWorld::SceneUnloading() {
  // The whole scene goes: nobody is left to hear about the contacts it had.
  impl_->open.clear();
  impl_->events.clear();
  impl_->removalLeaves.clear();
}

// Ray casts ----------------------------------------------------------------------------------

namespace {

// Ray against a box in the box's frame (slab test). Bullet's convex casts lose precision on
// boxes much larger than the ray (a 1 km ground slab), which made wheels fall through roads.
bool RayBox(const btTransform& pose, const btVector3& half, const btVector3& from,
            const btVector3& to, btScalar& fraction, btVector3& normal) {
  const btTransform inv = pose.inverse();
  const btVector3 a = inv * from, d = inv * to - a;
  btScalar tMin = 0, tMax = 1;
  int axis = -1;
  btScalar sign = 0;
  for (int i = 0; i < 3; ++i) {
    if (std::abs(d[i]) < btScalar(1e-9)) {
      if (a[i] < -half[i] || a[i] > half[i]) return false;
      continue;
    }
    btScalar t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    btScalar s = -1;
    if (t0 > t1) {
      std::swap(t0, t1);
      s = 1;
    }
    if (t0 > tMin) {
      tMin = t0;
      axis = i;
      sign = s;
    }
    tMax = std::min(tMax, t1);
    if (tMin > tMax) return false;
  }
  if (axis < 0) return false;  // starts inside: rays do not hit shapes from within
  btVector3 n(0, 0, 0);
  n[axis] = sign;
  fraction = tMin;
  normal = pose.getBasis() * n;
  return true;
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
  RayCallback(const btVector3& from, const btVector3& to, const Rigidbody* ignore)
      : ClosestRayResultCallback(from, to), ignore(ignore) {
    m_collisionFilterGroup = kRay;
    m_collisionFilterMask = kStatic | kDynamic | kKinematic;
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (co->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) return false;
    if (ignore && BodyOf(co) == ignore) return false;
    if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
    const btCollisionShape* shape = co->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      Collider* c = PartOf(co, -1);
      if (!c || c->gameObject().layer == kIgnoreRaycastLayer) return false;
      const auto* box = static_cast<const btBoxShape*>(shape);
      btScalar f;
      btVector3 n;
      if (RayBox(co->getWorldTransform(), box->getHalfExtentsWithMargin(), m_rayFromWorld,
                 m_rayToWorld, f, n) &&
          f < m_closestHitFraction) {
        auto* self = const_cast<RayCallback*>(this);
        self->m_closestHitFraction = f;
        self->m_collisionObject = co;
        self->m_hitNormalWorld = n;
        self->m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, f);
        self->part = c;
      }
      return false;  // done here
    }
    return true;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    Collider* c = PartOf(r.m_collisionObject, child);
    if (!c || c->gameObject().layer == kIgnoreRaycastLayer) return m_closestHitFraction;
    part = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
  const Rigidbody* ignore;
  Collider* part = nullptr;
};
}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                           const Rigidbody* ignore) {
  const float len = glm::length(direction);
  if (!(len > 0) || !(maxDistance > 0)) return false;
  if (!impl_->stepping) Sync();
  const Vec3 dir = direction / len;
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
  RayCallback cb(from, to, ignore);
  impl_->world.rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.part) return false;
  hit.object = &cb.part->gameObject();
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * maxDistance;
  return true;
}

// Components ask these. --------------------------------------------------------------------

Rigidbody* Collider::AttachedBody() const {
  const auto* r = static_cast<const ColliderRec*>(rec_);
  return r ? (r->owner ? r->owner->rb : r->attached) : nullptr;
}

}  // namespace cd
