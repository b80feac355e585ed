#pragma once
// The engine as scripts see it: the scene objects, scene loads, time, random numbers, the few
// services and timed routines. What drives it (the frame, the scene builder, shutting down) is
// the runner's, in platform/core/EngineRunner.h; what joins the frame is a Subsystem
// (platform/core/Subsystem.h).
//
// The frame, in this order:
//   1. time (real step clamped to 0.1 s, game step = real step × time scale; the first frame of a
//      scene has a step of 0 and a level time of 0)
//   2. activation of scripts whose objects became active, in scene order
//   3. physics: while the accumulated game time holds a fixed step, physics ticks, one world step,
//      then the contacts of that step
//   4. frame ticks, in scene order
//   5. routines whose wait has ended
//   6. destructions that are due; a requested scene load
//   7. end-of-frame work of the subsystems (the stored settings commit here), then rendering
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace cd {

class Subsystem;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  Time time;
  Random random;

  // Objects ---------------------------------------------------------------------------------
  /// A new active scene object under `parent` (a root when nullptr). Its scripts join the next
  /// activation pass.
  GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
  /// A new template root: held as a pattern outside the live scene, never active or found.
  GameObject* CreateTemplate(std::string name);
  /// A copy of `source` (a template or a live object) with its children, components and
  /// settings. References that point inside `source` point to the matching part of the copy.
  GameObject* Spawn(const GameObject& source, Vec3 position, Quat rotation,
                    GameObject* parent = nullptr);
  GameObject* Spawn(const GameObject& source);
  /// Destroys `object` and its children at the end of this frame, or after `delay` seconds of
  /// game time. References to them read as empty afterwards.
  void Destroy(GameObject* object, double delay = 0);
  /// Makes a root object live across scene loads.
  void KeepAcrossLoads(GameObject* root);

  /// The first active object with this name, in scene order; nullptr if none.
  GameObject* Find(std::string_view name) const;
  /// The object at a path "/Root/Child" (active or not, templates included); nullptr if none.
  GameObject* FindPath(std::string_view path) const;
  /// The first live component of kind T, in scene order.
  template <class T>
  T* FindComponent() const {
    for (Component* c : components_)
      if (c->live_)
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  void FindComponents(std::vector<T*>& out) const {
    for (Component* c : components_)
      if (c->live_)
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
  }
  /// The live roots in scene order (persistent ones included); templates are not among them.
  std::vector<GameObject*> Roots() const;
  const std::vector<GameObject*>& Templates() const { return templates_; }
  size_t ObjectCount() const { return objects_.size(); }

  // Scenes ----------------------------------------------------------------------------------
  /// Loads the scene with this build index at the end of the frame (the last request wins).
  void LoadScene(int sceneIndex);
  int SceneIndex() const { return sceneIndex_; }

  // The frame -------------------------------------------------------------------------------
  /// An engine part joins the frame (its hooks run in the order the parts were added) until it
  /// is removed; the engine does not own it.
  void AddSubsystem(Subsystem* s) { subsystems_.push_back(s); }
  void RemoveSubsystem(Subsystem* s);

  /// Asks the runner to end the app after this frame.
  void RequestQuit() { quitRequested_ = true; }

  // Services --------------------------------------------------------------------------------
  /// A global service by type (audio, stored settings, physics, the run mode...). The engine does
  /// not own it. nullptr when none was provided.
  template <class T>
  T* Get() const {
    const void* key = &ServiceKey<T>::key;
    for (const auto& [k, p] : services_)
      if (k == key) return static_cast<T*>(p);
    return nullptr;
  }
  /// The provided service of type T, or T's null version when none is provided: a default-made
  /// T, shared and read-only, that stands for "nothing bound" (a run with a display, no
  /// bindings). Valid until the service is provided again or withdrawn (Provide<T>(nullptr)).
  template <class T>
  const T& Service() const {
    static const T nullVersion{};
    const T* t = Get<T>();
    return t ? *t : nullVersion;
  }
  /// Makes `service` the engine's T (nullptr withdraws it); the caller keeps it alive meanwhile.
  template <class T>
  void Provide(T* service) {
    const void* key = &ServiceKey<T>::key;
    for (auto& [k, p] : services_)
      if (k == key) {
        p = service;
        return;
      }
    services_.emplace_back(key, service);
  }

  // Routines (used by Component) ------------------------------------------------------------
  void StartRoutine(Component& owner, Routine routine);
  void StopRoutines(Component& owner);
  size_t RoutineCount() const;

 protected:
  // The runner's (made public by EngineRunner) ------------------------------------------------
  /// Builds the scene with a build index into the engine; returns false (after logging why)
  /// when the scene cannot be built.
  void SetSceneBuilder(std::function<bool(Engine&, int sceneIndex)> b) { builder_ = std::move(b); }
  /// Loads now, outside a frame: for the runner's first scene and for tests.
  bool LoadSceneNow(int sceneIndex);
  /// False after a scene failed to build.
  bool SceneOk() const { return sceneOk_; }
  /// Runs one whole frame with this real step (seconds).
  void Frame(double realStep);
  /// Calls every subsystem's Shutdown (the app is quitting).
  void Shutdown();
  /// Destroys every object now, those kept across loads and the templates too, so that services
  /// the objects use (physics, audio) can go before the engine does.
  void DestroyAll();
  bool QuitRequested() const { return quitRequested_; }

 private:
  friend class GameObject;
  template <class T>
  struct ServiceKey {
    static inline const char key = 0;
  };
  struct RoutineEntry {
    Routine::Handle handle;
    Component* owner;
    bool cancelled = false;
  };
  struct DelayedDestroy {
    Ref<GameObject> object;
    double due;  // on the level time
  };

  GameObject* NewObject(std::string name, GameObject* parent, bool isTemplate);
  void Reparent(GameObject& o, GameObject* parent);
  void CompactRoutines();
  void Register(Component* c);
  void QueueActivation(GameObject& o);
  void ObjectActiveChanged(GameObject& o);
  void RunActivation();
  void RebuildTickLists();
  void RunRoutines();
  void EndOfFrameDestruction();
  void DestroyNow(GameObject* root);
  void UnloadScene();
  GameObject* CloneTree(const GameObject& src, GameObject* parent, Remap& remap,
                        std::vector<std::pair<const Component*, Component*>>& comps);

  std::vector<std::unique_ptr<GameObject>> objects_;  // live and template objects
  std::vector<GameObject*> roots_;
  std::vector<GameObject*> templates_;
  std::vector<Component*> components_;  // live-scene components in scene order
  std::vector<Component*> frameTickers_, physicsTickers_;
  std::vector<Component*> activationQueue_;
  std::vector<RoutineEntry> routines_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<DelayedDestroy> delayed_;
  std::vector<Subsystem*> subsystems_;
  std::vector<std::pair<const void*, void*>> services_;
  std::function<bool(Engine&, int)> builder_;
  unsigned long long nextOrder_ = 1;
  double physicsAccumulator_ = 0;
  int sceneIndex_ = -1;
  int pendingScene_ = -1;
  bool sceneOk_ = true;
  bool firstFrameOfScene_ = true;
  bool tickListsDirty_ = true;
  bool quitRequested_ = false;
  bool runningRoutines_ = false;
};

}  // namespace cd
