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
#include <cstddef>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"

namespace cd {

class Subsystem;

/// What the running game may make by copying. Level data can ask for any count, or for copies
/// that copy themselves when they start; past one of these the copy is refused (Spawn returns
/// nullptr) with one error line naming what was copied and by whom, and the game goes on.
struct SpawnLimits {
  static constexpr size_t kObjects = 200000;         // objects of the scene, templates included
  static constexpr size_t kObjectsPerFrame = 10000;  // objects made by copying in one frame
  static constexpr int kNestedActivations = 32;      // copies made while copies start, nested
  static constexpr int kDepth = 256;                 // objects nested in one another
};

/// Builds the scene with a build index into the engine; returns false (after logging why) when
/// the scene cannot be built.
using SceneBuilder = std::function<bool(Engine&, int sceneIndex)>;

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
  /// nullptr, with one error line, when the copy would break a SpawnLimits budget.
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
  /// The first live component of kind T, in scene order. The answer is kept until a component
  /// becomes live or stops being live: thousands of scripts may ask every frame.
  template <class T>
  T* FindComponent() const {
    if (foundGeneration_ != liveGeneration_) {
      found_.clear();
      foundGeneration_ = liveGeneration_;
    }
    const void* key = &ServiceKey<T>::key;
    for (const auto& [k, c] : found_)
      if (k == key) return static_cast<T*>(c);
    T* result = nullptr;
    for (Component* c : components_)
      if (c->live_)
        if ((result = dynamic_cast<T*>(c))) break;
    found_.emplace_back(key, result);
    return result;
  }
  /// The first component of kind T on an object active in the scene, in scene order, whether or
  /// not its own activation has run yet (FindComponent sees only activated ones): for a script
  /// that must find another that may come after it in the scene.
  template <class T>
  T* FindInActiveScene() const {
    std::vector<T*> found;
    for (GameObject* root : Roots()) {
      found.clear();
      root->GetComponentsInChildren(found);
      for (T* t : found)
        if (t->gameObject().ActiveInScene()) return t;
    }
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
  void DestroyNow(const std::vector<GameObject*>& roots);
  void UnloadScene();
  enum class SpawnLimit { None, Nested, PerFrame, InScene, Depth };
  /// None when `source` may be copied now (with `size` objects); otherwise the budget it breaks.
  SpawnLimit SpawnRefusal(const GameObject& source, const GameObject* parent, size_t& size) const;
  void RefuseSpawn(const GameObject& source, SpawnLimit why);
  /// The script that is running now, for messages ("RoadSpawner of /Spawner").
  std::string Running() const;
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
  SceneBuilder builder_;
  const Component* running_ = nullptr;  // the component whose hook runs now
  size_t copiedThisFrame_ = 0;
  int activationWave_ = 0;  // 1 while the first activations of a frame run, 2 for copies
                            // they made, and so on; 0 outside activation
  // Spawn refusals already written this scene: the copied name's hash, the script kind, why.
  std::set<std::tuple<size_t, const ComponentType*, int>> refusals_;
  unsigned long long nextOrder_ = 1;
  double physicsAccumulator_ = 0;
  int sceneIndex_ = -1;
  int pendingScene_ = -1;
  bool sceneOk_ = true;
  bool firstFrameOfScene_ = true;
  bool releaseAfterFrame_ = false;  // the new scene's first frame ends by ReleaseFreeMemory
  bool tickListsDirty_ = true;
  unsigned long long liveGeneration_ = 0;  // counts changes of which components are live
  mutable unsigned long long foundGeneration_ = ~0ull;
  mutable std::vector<std::pair<const void*, void*>> found_;  // FindComponent's answers
  bool quitRequested_ = false;
  bool runningRoutines_ = false;
};

}  // namespace cd
