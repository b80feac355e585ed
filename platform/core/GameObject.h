#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform with parent and children,
// and components. Made and destroyed only through the Engine.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace cd {

class Engine;

class GameObject : public Handled {
 public:
  std::string name;
  std::string tag;
  int layer = 0;

  // Active ----------------------------------------------------------------------------------
  bool ActiveSelf() const { return activeSelf_; }
  /// Active itself and under active parents (and not a template).
  bool ActiveInScene() const { return activeInScene_; }
  /// Switching on queues the scripts that were never activated for the next activation pass;
  /// switching off stops ticks, contacts and routines at once.
  void SetActive(bool on);

  // Transform -------------------------------------------------------------------------------
  // Local values are relative to the parent; the others are in the world.
  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);

  Vec3 Position() const;
  Quat Rotation() const;
  void SetPosition(Vec3 world);
  void SetRotation(Quat world);
  void SetPositionAndRotation(Vec3 world, Quat worldRotation);
  Mat4 WorldMatrix() const;
  Vec3 Forward() const { return Rotation() * Vec3(0, 0, 1); }
  Vec3 Right() const { return Rotation() * Vec3(1, 0, 0); }
  Vec3 Up() const { return Rotation() * Vec3(0, 1, 0); }
  /// Turns the object so that its forward axis points at `target`.
  void LookAt(Vec3 target, Vec3 up = Vec3(0, 1, 0));
  /// Grows whenever this object or one of its parents moves, turns or scales; the physics world
  /// compares it to know that a script moved a body. It is the sum of the counts of moves up the
  /// parent chain, so that a move costs the same whatever hangs below the object.
  unsigned TransformVersion() const {
    unsigned v = transformVersion_;
    for (const GameObject* p = parent_; p; p = p->parent_) v += p->transformVersion_;
    return v;
  }

  // Hierarchy -------------------------------------------------------------------------------
  GameObject* Parent() const { return parent_; }
  const std::vector<GameObject*>& Children() const { return children_; }
  /// Re-parents, keeping the world pose. nullptr makes it a root.
  void SetParent(GameObject* parent);
  /// A descendant by a relative path of names, "Body/Wheel FL".
  GameObject* FindChild(std::string_view path) const;
  /// "/Root/Child/Leaf", the path scene files and dumps use.
  std::string Path() const;

  // Components ------------------------------------------------------------------------------
  template <class T>
  T* AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
  }
  Component* AddComponent(const ComponentType& type);
  /// The first component of kind T on this object (active or not), or nullptr.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  /// The first T on this object or below it, depth first; inactive ones too.
  template <class T>
  T* GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (GameObject* c : children_)
      if (T* t = c->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (GameObject* c : children_) c->GetComponentsInChildren(out);
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Lifetime --------------------------------------------------------------------------------
  Engine& engine() const { return *engine_; }
  bool IsTemplate() const { return template_; }
  bool IsPersistent() const { return persistent_; }
  /// True once a destruction of this object (or a parent) has taken effect or is due this frame.
  bool IsDestroying() const { return destroying_; }

  ~GameObject();

 private:
  friend class Engine;
  explicit GameObject(Engine& e) : engine_(&e) {}
  void RefreshActive(bool parentActive);
  void MarkMoved();

  Engine* engine_;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  unsigned transformVersion_ = 0;  // moves of this object itself; see TransformVersion()
  // The world matrix as of TransformVersion() == worldVersion_; recomputed when that differs.
  mutable Mat4 world_{1};
  mutable unsigned worldVersion_ = ~0u;
  bool activeSelf_ = true;
  bool activeInScene_ = false;
  bool template_ = false;
  bool persistent_ = false;
  bool destroying_ = false;
  size_t slot_ = 0;  // index in the engine's object list
};

}  // namespace cd
