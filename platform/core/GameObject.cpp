/*
 * Stores each object's pose relative to its parent and derives the world pose through the parent
 * chain, caching the matrix against a sum of move counts. World setters convert back to local
 * values, and each pose setter calls MarkMoved so that cached matrices here and below are seen to
 * be stale. Active state works the other way: it is pushed down the tree, and the engine is told
 * of each change.
 */
#include "platform/core/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"

namespace cd {

GameObject::~GameObject() = default;

void GameObject::SetActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  RefreshActive(parent_ ? parent_->activeInScene_ : true);
}

// A child keeps its own activeSelf_ when a parent goes off: with the parent off, a child whose
// flag is true becomes inactive in the scene, and returns when the parent does. An unchanged
// result ends the walk, so the subtree below is not visited.
void GameObject::RefreshActive(bool parentActive) {
  const bool now = parentActive && activeSelf_ && !template_ && !destroying_;
  if (now == activeInScene_) return;
  activeInScene_ = now;
  engine_->ObjectActiveChanged(*this);
  for (GameObject* c : children_) c->RefreshActive(activeInScene_);
}

void GameObject::MarkMoved() {
  ++transformVersion_;
}

void GameObject::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkMoved();
}
void GameObject::SetLocalRotation(Quat q) {
  localRotation_ = q;
  MarkMoved();
}
void GameObject::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkMoved();
}

Mat4 GameObject::WorldMatrix() const {
  const unsigned v = TransformVersion();
  if (v == worldVersion_) return world_;
  Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_);
  // Scaling the three axis columns equals multiplying by a scale matrix on the right, so scale
  // applies first, then rotation, then translation.
  m[0] *= localScale_.x;
  m[1] *= localScale_.y;
  m[2] *= localScale_.z;
  world_ = parent_ ? parent_->WorldMatrix() * m : m;
  worldVersion_ = v;
  return world_;
}

Vec3 GameObject::Position() const {
  // An object's own rotation and scale do not move its origin, so the parent's matrix is enough.
  return parent_ ? Vec3(parent_->WorldMatrix() * glm::vec4(localPosition_, 1)) : localPosition_;
}

Quat GameObject::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void GameObject::SetPosition(Vec3 world) {
  localPosition_ =
      parent_ ? Vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(world, 1)) : world;
  MarkMoved();
}

void GameObject::SetRotation(Quat world) {
  localRotation_ = parent_ ? glm::inverse(parent_->Rotation()) * world : world;
  MarkMoved();
}

void GameObject::SetPositionAndRotation(Vec3 world, Quat worldRotation) {
  if (parent_) {
    localPosition_ = Vec3(glm::inverse(parent_->WorldMatrix()) * glm::vec4(world, 1));
    localRotation_ = glm::inverse(parent_->Rotation()) * worldRotation;
  } else {
    localPosition_ = world;
    localRotation_ = worldRotation;
  }
  MarkMoved();
}

void GameObject::LookAt(Vec3 target, Vec3 up) {
  const Vec3 dir = target - Position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
  if (glm::dot(dir, dir) < 1e-12f) return;
  const Vec3 f = glm::normalize(dir);
  Vec3 r = glm::cross(up, f);  // left-handed: right = up × forward
  // Looking along `up` makes the cross product vanish, so world Z stands in. With up and f both
  // (0, 1, 0), r becomes (-1, 0, 0) and u becomes (0, 0, 1).
  if (glm::dot(r, r) < 1e-12f) r = glm::cross(Vec3(0, 0, 1), f);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  SetRotation(glm::quat_cast(glm::mat3(r, u, f)));
}

void GameObject::SetParent(GameObject* parent) {
  if (parent == parent_) return;
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // The world pose has to be read before Reparent changes the parent it is derived from. Local
  // scale is not converted, so the world size can change.
  const Vec3 wp = Position();
  const Quat wr = Rotation();
  engine_->Reparent(*this, parent);
  SetPositionAndRotation(wp, wr);
  RefreshActive(parent_ ? parent_->activeInScene_ : true);
}

GameObject* GameObject::FindChild(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    // The first child with a matching name is taken and never reconsidered, even if the rest of
    // the path fails below it and a later sibling has the same name. An empty path returns this
    // object.
    const GameObject* next = nullptr;
    for (GameObject* c : at->children_)
      if (c->name == part) {
        next = c;
        break;
      }
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

std::string GameObject::Path() const {
  return parent_ ? parent_->Path() + "/" + name : "/" + name;
}

Component* GameObject::AddComponent(const ComponentType& type) {
  std::unique_ptr<Component> c = type.create();
  Component* raw = c.get();
  // Owner and type are set before Register, so the engine receives a component that already knows
  // both.
  raw->object_ = this;
  raw->type_ = &type;
  components_.push_back(std::move(c));
  if (!template_) engine_->Register(raw);
  return raw;
}

}  // namespace cd
