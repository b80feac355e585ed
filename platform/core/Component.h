#pragma once
// The component base. Scripts and engine parts are components on scene objects; the engine calls
// the lifecycle functions below, each only if the class overrides it.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Contact.h"
#include "platform/core/Fields.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace cd {

class Engine;
class GameObject;
struct Time;
class Component;

/// A component kind: its name in scene files, how to make one, its settings and operations.
struct ComponentType {
  std::string name;
  std::unique_ptr<Component> (*create)() = nullptr;
  bool (*isA)(const Component*) = nullptr;
  std::vector<FieldInfo> fields;
  std::vector<OpInfo> ops;
  bool hasFrameTick = false;
  bool hasPhysicsTick = false;

  const FieldInfo* Field(std::string_view n) const;
  const OpInfo* Op(std::string_view n) const;
};

/// Every component kind that registered itself by name (CD_REGISTER), for the level loader.
namespace ComponentRegistry {
void Add(const ComponentType& type);
const ComponentType* Find(std::string_view name);
std::vector<const ComponentType*> All();
}  // namespace ComponentRegistry

class Component : public Handled {
 public:
  virtual ~Component();

  // Lifecycle, called by the engine ---------------------------------------------------------
  /// Once, the first time the object is active in the scene, before any tick.
  virtual void OnActivate() {}
  /// Every frame while active, in scene order.
  virtual void OnFrameTick() {}
  /// Every fixed step (0.02 s of game time) while active, before the physics world steps.
  virtual void OnPhysicsTick() {}
  /// Trigger contacts: entering once, staying once per physics tick, leaving once.
  virtual void OnTriggerEnter(const Contact&) {}
  virtual void OnTriggerStay(const Contact&) {}
  virtual void OnTriggerLeave(const Contact&) {}
  /// Once when a collision contact with another collider begins.
  virtual void OnCollision(const Contact&) {}
  /// Each time an activated component's object leaves the active scene (also before destruction).
  virtual void OnDeactivate() {}
  /// Each time it comes back into the active scene after a deactivation (not the first time).
  virtual void OnReactivate() {}
  /// Once, when the object is destroyed or its scene unloaded, if it was ever activated.
  virtual void OnDestroy() {}

  // Routines --------------------------------------------------------------------------------
  /// Runs the routine at once up to its first wait; it then belongs to this component.
  void StartRoutine(Routine routine);
  /// Ends every routine of this component.
  void StopAllRoutines();

  // Where it lives --------------------------------------------------------------------------
  GameObject& gameObject() const { return *object_; }
  Engine& engine() const;
  const Time& time() const;
  const ComponentType& type() const { return *type_; }
  /// True while the object is active in the scene and the component has been activated.
  bool IsLive() const { return live_; }
  bool IsActivated() const { return activated_; }

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* object_ = nullptr;
  const ComponentType* type_ = nullptr;
  unsigned long long order_ = 0;  // scene order: creation order, depth first at load
  bool activated_ = false;
  bool live_ = false;
  bool queued_ = false;  // waiting in the activation queue
  int routines_ = 0;     // routines alive in the scheduler
};

namespace detail {
template <class T>
concept HasDeclare = requires(Fields<T>& f) {
  T::Declare(f);
};

template <class T>
ComponentType MakeType() {
  ComponentType t;
  t.name = T::kTypeName;
  t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
  t.isA = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  if constexpr (HasDeclare<T>) {
    Fields<T> f;
    T::Declare(f);
    t.fields = std::move(f.fields);
    t.ops = std::move(f.ops);
  }
  t.hasFrameTick = !std::is_same_v<decltype(&T::OnFrameTick), void (Component::*)()>;
  t.hasPhysicsTick = !std::is_same_v<decltype(&T::OnPhysicsTick), void (Component::*)()>;
  return t;
}
}  // namespace detail

/// The type record of component class T (which names itself with CD_COMPONENT).
template <class T>
const ComponentType& TypeOf() {
  static const ComponentType t = detail::MakeType<T>();
  return t;
}

template <class T>
struct Registrar {
  Registrar() { ComponentRegistry::Add(TypeOf<T>()); }
};

}  // namespace cd

/// Put at the top of a component class: names the kind as scene files write it.
#define CD_COMPONENT(T) \
 public:                \
  static constexpr const char* kTypeName = #T;

/// Put once in the component's .cpp: makes the kind known to the level loader by name. Modules are
/// shared libraries, so every registration runs when the program loads.
#define CD_REGISTER(T) static const ::cd::Registrar<T> cd_registrar_##T
